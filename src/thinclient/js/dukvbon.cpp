#include "thinclient/js/dukvbon.h"

#include <cstring>
#include <unordered_map>

#include "adt/adt_buffer.h"
#include "adt/adt_encoding.h"
#include "adt/adt_exception.h"
#include "adt/adt_string.h"
#include "adt/adt_string_buffer.h"
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/js/dukcpp.h"

namespace {

enum : uint8_t {
    TAG_VERSION = 6,
    TAG_NOVALUE = 7,
    TAG_REF = 8,
    TAG_NULL = 9,
    TAG_UNDEFINED = 10,
    TAG_STRING = 11,
    TAG_NUMBER = 12,
    TAG_BOOL = 13,
    TAG_OPEN = 15,
    TAG_CLOSE = 16,
    TAG_NAME = 17,
    TAG_DATE = 18,
};

enum : uint8_t { OPEN_OBJECT = 1, OPEN_ARRAY = 2 };

// Reading and writing recurse once per open object or array: deeper input
// would run out of native stack, so it is refused, as the engine's JSON does.
constexpr int MaxDepth = 1000;

// Each level holds a few values on the engine's stack.
void enterLevel(duk_context* ctx, int& depth)
{
    if (++depth > MaxDepth)
        throw adt::Exception("VBON: objects nested deeper than 1000 levels");
    duk_require_stack(ctx, 4);
}

[[noreturn]] void fail(const char* text, long long number)
{
    adt::StringBuffer b;
    b.Append(text);
    b << number;
    throw adt::Exception(b.c_str());
}

void putUInt(adt::TaggedWriter& w, uint8_t tag, uint32_t n)
{
    if (n <= 0xFF)
        w.PutUint8(tag, uint8_t(n));
    else if (n <= 0xFFFF)
        w.PutUint16(tag, uint16_t(n));
    else
        w.PutUint32(tag, n);
}

// One serialization call: the number of every object and array written, by
// engine object. A hash map, so that large graphs stay linear.
class Writer {
public:
    Writer(duk_context* ctx, adt::TaggedWriter& w) : _ctx(ctx), _w(w) {}

    bool value(duk_idx_t index)
    {
        index = duk_normalize_index(_ctx, index);
        ScriptVar v;
        dukArgGet(_ctx, v, index);
        switch (v.type) {
        case SV_UNDEFINED: _w.PutFlag(TAG_UNDEFINED); return true;
        case SV_NULL: _w.PutFlag(TAG_NULL); return true;
        case SV_BOOL: _w.PutBool(TAG_BOOL, v.number != 0); return true;
        case SV_NUMBER: _w.PutDouble(TAG_NUMBER, v.number); return true;
        case SV_STRING: putText(TAG_STRING, v.text); return true;
        case SV_LIGHTFUNC: return false;
        case SV_DATE: _w.PutDouble(TAG_DATE, v.number); return true;
        case SV_OBJECT:
        case SV_NATIVE: break;
        default: return false;
        }
        if (duk_is_function(_ctx, index))
            return false;
        void* obj = duk_get_heapptr(_ctx, index);
        auto found = _numbers.find(obj);
        if (found != _numbers.end()) {
            putUInt(_w, TAG_REF, found->second);
            return true;
        }
        uint32_t number = uint32_t(_numbers.size());
        _numbers.emplace(obj, number);
        enterLevel(_ctx, _depth);
        if (duk_is_array(_ctx, index))
            writeArray(index);
        else
            writeObject(index);
        --_depth;
        return true;
    }

private:
    void writeArray(duk_idx_t index)
    {
        _w.PutUint8(TAG_OPEN, OPEN_ARRAY);
        duk_size_t n = duk_get_length(_ctx, index);
        for (duk_size_t k = 0; k < n; ++k) {
            if (!duk_has_prop_index(_ctx, index, duk_uarridx_t(k)))
                continue;
            duk_get_prop_index(_ctx, index, duk_uarridx_t(k));
            if (!value(-1))
                _w.PutFlag(TAG_NOVALUE);
            duk_pop(_ctx);
        }
        _w.PutFlag(TAG_CLOSE);
    }

    void writeObject(duk_idx_t index)
    {
        _w.PutUint8(TAG_OPEN, OPEN_OBJECT);
        duk_enum(_ctx, index, DUK_ENUM_OWN_PROPERTIES_ONLY);
        while (duk_next(_ctx, -1, 1)) {
            duk_size_t n = 0;
            const char* key = duk_to_lstring(_ctx, -2, &n);
            if (n > 0 && value(-1))
                putText(TAG_NAME, adt::LongString(key, int(n)));
            duk_pop_2(_ctx);
        }
        duk_pop(_ctx);
        _w.PutFlag(TAG_CLOSE);
    }

    // The Windows-1251 form, except for a text that form would make read back
    // as marked UTF-8 (one starting U+0007 U+000B).
    void putText(adt::Tag tag, const adt::LongString& utf8)
    {
        adt::LongString wire;
        adt::ConvertToAnsiOrBomUtf8(utf8, wire);
        _w.PutRaw(tag, wire.c_str(), size_t(wire.Length()));
    }

    duk_context* _ctx;
    adt::TaggedWriter& _w;
    std::unordered_map<void*, uint32_t> _numbers;
    int _depth = 0;
};

uint32_t getUInt(adt::TaggedReader& r)
{
    switch (r.CurrentTagSize()) {
    case 1: return r.GetUint8();
    case 2: return r.GetUint16();
    case 4: return r.GetUint32();
    default: fail("Unsupported UINT tag size: ", r.CurrentTagSize());
    }
}

// One VBON read; the reference table sits on the value stack at refs.
class Reader {
public:
    Reader(duk_context* ctx, adt::TaggedReader& r, duk_idx_t refs) : _ctx(ctx), _r(r), _refs(refs) {}

    void value()
    {
        uint8_t tag = uint8_t(_r.CurrentTag());
        switch (tag) {
        case TAG_NOVALUE:
        case TAG_UNDEFINED: duk_push_undefined(_ctx); return;
        case TAG_NULL: duk_push_null(_ctx); return;
        case TAG_STRING: {
            adt::LongString s;
            _r.GetUtf8(s);
            duk_push_lstring(_ctx, s.c_str(), size_t(s.Length()));
            return;
        }
        case TAG_BOOL: {
            uint8_t b = 0;
            _r.GetRaw(&b, 1);
            duk_push_boolean(_ctx, b != 0);
            return;
        }
        case TAG_DATE: dukPushDate(_ctx, _r.GetDouble()); return;
        case TAG_NUMBER:
            switch (_r.CurrentTagSize()) {
            case 1: duk_push_int(_ctx, _r.GetInt8()); return;
            case 2: duk_push_int(_ctx, _r.GetInt16()); return;
            case 4: duk_push_int(_ctx, _r.GetInt32()); return;
            case 8: duk_push_number(_ctx, _r.GetDouble()); return;
            default: fail("Unsupported NUMBER size: ", _r.CurrentTagSize());
            }
        case TAG_REF: duk_get_prop_index(_ctx, _refs, getUInt(_r)); return;
        case TAG_OPEN: {
            uint8_t kind = _r.GetUint8();
            if (kind != OPEN_OBJECT && kind != OPEN_ARRAY)
                fail("Unexpected EOS with value: ", kind);
            enterLevel(_ctx, _depth);
            if (kind == OPEN_OBJECT)
                object();
            else
                array();
            --_depth;
            return;
        }
        default: fail("Unsupported VBON value type: ", tag);
        }
    }

private:
    void remember()
    {
        duk_dup_top(_ctx);
        duk_put_prop_index(_ctx, _refs, _next++);
    }

    void object()
    {
        duk_push_object(_ctx);
        remember();
        duk_idx_t obj = duk_get_top_index(_ctx);
        for (;;) {
            uint8_t tag = uint8_t(_r.NextTag());
            if (tag == 0)
                throw adt::Exception("Unexpected EOS");
            if (tag == TAG_CLOSE)
                break;
            if (tag == TAG_NAME) {
                adt::LongString name;
                _r.GetUtf8(name);
                // A name without a value before it names nothing.
                if (duk_get_top_index(_ctx) > obj)
                    duk_put_prop_lstring(_ctx, obj, name.c_str(), size_t(name.Length()));
                continue;
            }
            value();
        }
        duk_set_top(_ctx, obj + 1);
    }

    void array()
    {
        duk_push_array(_ctx);
        remember();
        duk_idx_t arr = duk_get_top_index(_ctx);
        duk_uarridx_t k = 0;
        for (;;) {
            uint8_t tag = uint8_t(_r.NextTag());
            if (tag == 0)
                throw adt::Exception("Unexpected EOS");
            if (tag == TAG_CLOSE)
                break;
            value();
            duk_put_prop_index(_ctx, arr, k++);
        }
    }

    duk_context* _ctx;
    adt::TaggedReader& _r;
    duk_idx_t _refs;
    duk_uarridx_t _next = 0;
    int _depth = 0;
};

// ---- The older layout ----

enum : uint8_t {
    OLD_OBJECT = 1,
    OLD_OBJECT_END = 2,
    OLD_ARRAY = 3,
    OLD_ARRAY_END = 4,
    OLD_SCALAR = 5,
    OLD_NUMBER = 7,
};

class OldReader {
public:
    OldReader(duk_context* ctx, adt::TaggedReader& r, duk_idx_t known) : _ctx(ctx), _r(r), _known(known) {}

    // Reads what the current item opens and pushes it.
    void nested(uint8_t tag)
    {
        enterLevel(_ctx, _depth);
        if (tag == OLD_OBJECT)
            object();
        else if (tag == OLD_ARRAY)
            array();
        else
            scalar();
        --_depth;
    }

    void object()
    {
        duk_idx_t top = duk_get_top(_ctx);
        bool made = false;
        for (;;) {
            uint8_t tag = uint8_t(_r.NextTag());
            if (tag == 0)
                throw adt::Exception("Unexpected EOS");
            if (tag == OLD_OBJECT_END)
                break;
            if (tag == OLD_NUMBER && !made) {
                int32_t number = 0;
                _r.GetRaw(&number, 4);
                if (duk_get_prop_index(_ctx, _known, uint32_t(number))) {
                    _r.NextTag(); // the item after a repeated object is not read
                    duk_set_top(_ctx, top + 1);
                    return;
                }
                duk_pop(_ctx);
                duk_push_object(_ctx);
                duk_dup_top(_ctx);
                duk_put_prop_index(_ctx, _known, uint32_t(number));
                made = true;
                continue;
            }
            if (!made) {
                // An object without its number first: still an object.
                duk_push_object(_ctx);
                made = true;
            }
            if (tag == OLD_OBJECT || tag == OLD_ARRAY || tag == OLD_SCALAR) {
                adt::LongString name;
                _r.GetAnsi(name);
                nested(tag);
                duk_put_prop_lstring(_ctx, top, name.c_str(), size_t(name.Length()));
            }
        }
        if (!made)
            duk_push_object(_ctx);
        duk_set_top(_ctx, top + 1);
    }

    void array()
    {
        duk_push_array(_ctx);
        duk_idx_t arr = duk_get_top_index(_ctx);
        duk_uarridx_t k = 0;
        for (;;) {
            uint8_t tag = uint8_t(_r.NextTag());
            if (tag == 0)
                throw adt::Exception("Unexpected EOS");
            if (tag == OLD_ARRAY_END)
                break;
            if (tag == OLD_OBJECT || tag == OLD_ARRAY || tag == OLD_SCALAR) {
                nested(tag);
                duk_put_prop_index(_ctx, arr, k++);
            }
        }
    }

    void scalar()
    {
        uint8_t tag = uint8_t(_r.NextTag());
        switch (tag) {
        case 9: {
            adt::LongString s;
            _r.GetUtf8(s);
            duk_push_lstring(_ctx, s.c_str(), size_t(s.Length()));
            break;
        }
        case 10: duk_push_number(_ctx, _r.GetDouble()); break;
        case 11: {
            uint8_t b = 0;
            _r.GetRaw(&b, 1);
            duk_push_boolean(_ctx, b != 0);
            break;
        }
        case 12: dukPushDate(_ctx, _r.GetDouble()); break;
        case 15: duk_push_null(_ctx); break;
        case 0: throw adt::Exception("Unexpected EOS");
        // An undefined value, and any value of a tag the layout does not know.
        default: duk_push_undefined(_ctx); break;
        }
        _r.NextTag(); // closes the property
    }

private:
    duk_context* _ctx;
    adt::TaggedReader& _r;
    duk_idx_t _known;
    int _depth = 0;
};

} // namespace

bool VBON::serialize(duk_context* ctx, int index, adt::TaggedWriter& writer)
{
    index = duk_normalize_index(ctx, index);
    writer.PutUint8(TAG_VERSION, 1);
    Writer w(ctx, writer);
    return w.value(index);
}

void dukSerializeObject(duk_context* ctx, adt::MemoryBuffer& out, int index)
{
    adt::MemoryTaggedWriter writer;
    VBON::serialize(ctx, index, writer);
    writer.Flush();
    writer.AssignTo(out);
}

bool VBON::deserializeCurrentTag(duk_context* ctx, adt::TaggedReader& reader)
{
    if (reader.CurrentTag() != TAG_VERSION)
        fail("Invalid tag: ", reader.CurrentTag());
    uint32_t version = getUInt(reader);
    if (version > 1)
        fail("Unsupported VBON version: ", version);
    if (reader.NextTag() == 0) {
        duk_push_undefined(ctx);
        return true;
    }
    duk_push_array(ctx);
    duk_idx_t refs = duk_get_top_index(ctx);
    Reader r(ctx, reader, refs);
    r.value();
    duk_remove(ctx, refs);
    return true;
}

bool dukDeserializeObject(duk_context* ctx, const adt::MemoryBuffer& bytes)
{
    adt::TaggedBufferReader reader(bytes.Data(), bytes.Size());
    uint8_t tag = uint8_t(reader.NextTag());
    if (tag != 0 && tag != OLD_OBJECT && tag != OLD_ARRAY && tag != OLD_SCALAR)
        return VBON::deserializeCurrentTag(ctx, reader);
    if (tag == 0)
        fail("Unsupported tag: ", tag);
    duk_push_array(ctx);
    duk_idx_t known = duk_get_top_index(ctx);
    OldReader r(ctx, reader, known);
    if (tag == OLD_SCALAR)
        r.scalar();
    else
        r.nested(tag);
    duk_remove(ctx, known);
    return true;
}
