#include "testserver/data_filter.h"

#include "testserver/tag_codec.h"

#include <cmath>
#include <optional>

namespace testserver {

namespace {

enum ElementKind : uint32_t { kField = 1, kConstant = 2, kOperation = 6, kSymbol = 7 };

enum Operation : int32_t {
    kLess = 5, kLessEqual = 6, kGreater = 7, kGreaterEqual = 8, kEqual = 9, kAnd = 10, kOr = 11, kNot = 12,
    kNotEqual = 13, kContains = 14, kNotContains = 15, kBegins = 16, kNotBegins = 17, kRangeOpen = 18,
    kRangeClosed = 19, kEnds = 20, kNotEnds = 21,
};

struct Element {
    uint32_t kind = 0;
    size_t number = 0;             // position in the stream, from 1, for the refusal's detail
    int32_t fieldId = 0;
    std::vector<int32_t> path;
    int32_t dataType = 3;
    std::vector<SqlValue> values;  // monostate: a null value
    int32_t operation = 9;
    int32_t symbol = 0;
};

struct Block {
    int32_t operation = 9;
    int32_t range = 0;
    std::vector<Element> elements;
};

// One unit of the top-level sequence: a condition block, or a logical
// operation or bracket outside blocks.
struct Unit {
    std::optional<Block> block;
    Element element;
};

[[noreturn]] void refuse(size_t number, const std::string& reason)
{
    throw ProtocolError("фильтр, элемент " + std::to_string(number) + ": " + reason);
}

[[noreturn]] void refuseStream(const std::string& reason)
{
    throw ProtocolError("фильтр: " + reason);
}

Element readElement(uint32_t kind, size_t number, std::string_view stream)
{
    if (kind != kField && kind != kConstant && kind != kOperation && kind != kSymbol)
        refuse(number, "вид элемента " + std::to_string(kind));
    Element e;
    e.kind = kind;
    e.number = number;
    TagReader r(stream);
    TagItem item;
    while (r.next(item)) {
        switch (item.tag) {
        case 1: payloadU32(item); continue;
        case 2: case 3: case 22: continue;  // the editor's own label, remark and mark
        default: break;
        }
        if (kind == kField && item.tag == 12) {
            e.fieldId = payloadI32(item);
        } else if (kind == kField && item.tag == 14) {
            if (item.payload.size() % 4 != 0)
                refuse(number, "путь поля длиной " + std::to_string(item.payload.size()) + " байт");
            e.path.clear();
            for (size_t at = 0; at < item.payload.size(); at += 4)
                e.path.push_back(static_cast<int32_t>(readU32(item.payload.data() + at)));
        } else if (kind == kField && item.tag == 32) {
            payloadF64(item);  // the datasource the field was picked from: this table's rows anyway
        } else if (kind == kConstant && item.tag == 21) {
            e.dataType = payloadI32(item);
        } else if (kind == kConstant && item.tag == 20) {
            e.values.emplace_back(std::monostate{});
        } else if (kind == kConstant && (item.tag == 17 || item.tag == 18)) {
            e.values.emplace_back(payloadF64(item));
        } else if (kind == kConstant && item.tag == 7) {
            e.values.emplace_back(decodeWireText(item.payload));
        } else if (kind == kConstant && item.tag == 19) {
            if (item.payload.size() != 1)
                refuse(number, "логическое значение длиной " + std::to_string(item.payload.size()) + " байт");
            e.values.emplace_back(static_cast<int64_t>(item.payload[0] != 0));
        } else if (kind == kOperation && item.tag == 4) {
            e.operation = payloadI32(item);
        } else if (kind == kSymbol && item.tag == 5) {
            e.symbol = payloadI32(item);
        } else if (kind == kSymbol && item.tag == 15) {
            continue;
        } else {
            refuse(number, "признак " + std::to_string(item.tag));
        }
    }
    return e;
}

const char* kindWord(uint32_t kind)
{
    switch (kind) {
    case kField: return "поле";
    case kConstant: return "значение";
    case kOperation: return "операция";
    default: return "символ";
    }
}

// The data type a filter compares a field's values in.
int32_t filterType(int32_t dataType)
{
    switch (dataType) {
    case -1: case kTypeSpan: case kTypeDirectory: return kTypeFloat;
    case kTypeInteger: case kTypeFloat: case kTypeString: case kTypeDate: case kTypeBoolean: case kTypeNode:
        return dataType;
    case kTypeBigNumber: case kTypeUnicodeString: return kTypeString;
    default: return 0;  // blobs and the rest cannot be compared
    }
}

// Days since 1970-01-01 of a civil date, and back.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y = yoe + era * 400 + (m <= 2);
}

class Compiler {
public:
    Compiler(const FieldSet& fields, const std::string& alias, SqlBuilder& out)
        : _fields(fields), _alias(alias), _out(out) {}

    void run(std::vector<Unit>& units)
    {
        _units = &units;
        _at = 0;
        _out.sql += "(";
        expression();
        _out.sql += ")";
        if (_at != units.size())
            refuse(units[_at].element.number, std::string("лишний ") + kindWord(units[_at].element.kind));
    }

private:
    bool isOperation(int32_t code) const
    {
        return _at < _units->size() && !(*_units)[_at].block && (*_units)[_at].element.kind == kOperation &&
               (*_units)[_at].element.operation == code;
    }
    bool isSymbol(int32_t index) const
    {
        return _at < _units->size() && !(*_units)[_at].block && (*_units)[_at].element.kind == kSymbol &&
               (*_units)[_at].element.symbol == index;
    }

    void expression()
    {
        conjunction();
        while (isOperation(kOr)) {
            ++_at;
            _out.sql += " OR ";
            conjunction();
        }
    }
    void conjunction()
    {
        unary();
        while (isOperation(kAnd)) {
            ++_at;
            _out.sql += " AND ";
            unary();
        }
    }
    // Brackets and NOT nest by recursion: a bound keeps a hostile stream
    // from running the stack out.
    static constexpr int kMaxDepth = 64;

    void unary()
    {
        if (_at >= _units->size())
            refuseStream("условие не закончено");
        if (++_depth > kMaxDepth)
            refuseStream("вложенность глубже " + std::to_string(kMaxDepth));
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{_depth};
        Unit& u = (*_units)[_at];
        if (isOperation(kNot)) {
            ++_at;
            _out.sql += "NOT ";
            unary();
        } else if (isSymbol(0)) {
            ++_at;
            _out.sql += "(";
            expression();
            if (!isSymbol(1))
                refuseStream("нет закрывающей скобки");
            ++_at;
            _out.sql += ")";
        } else if (u.block) {
            ++_at;
            condition(*u.block);
        } else if (u.element.kind == kOperation) {
            refuse(u.element.number, "операция " + std::to_string(u.element.operation));
        } else {
            refuse(u.element.number, std::string("ожидалось условие, а не ") + kindWord(u.element.kind));
        }
    }

    const DataField& field(const Element& e, int32_t& type)
    {
        if (e.path.size() > 1 || (e.path.size() == 1 && e.path[0] != e.fieldId))
            refuse(e.number, "поле " + std::to_string(e.fieldId) + " из связанного источника");
        const DataField* f = _fields.find(e.fieldId);
        if (!f)
            refuse(e.number, "поле " + std::to_string(e.fieldId));
        type = filterType(f->dataType);
        if (type == 0)
            refuse(e.number, "поле " + std::to_string(e.fieldId) + " типа " + std::to_string(f->dataType));
        return *f;
    }

    void checkValue(const Element& v, int32_t type, int32_t op)
    {
        if (v.kind != kConstant)
            refuse(v.number, std::string("ожидалось значение, а не ") + kindWord(v.kind));
        if (v.dataType != type)
            refuse(v.number, "значение типа " + std::to_string(v.dataType) + " для поля типа " +
                             std::to_string(type));
        const bool many = op == kEqual || op == kNotEqual;
        if (v.values.empty() || (!many && (v.values.size() != 1 || v.values[0].index() == 0)))
            refuse(v.number, "значение для операции " + std::to_string(op));
        // The item a value came in must be the one its type is written with.
        const size_t held = type == kTypeString ? 3 : type == kTypeBoolean ? 1 : 2;
        for (const SqlValue& value : v.values)
            if (value.index() != 0 && value.index() != held)
                refuse(v.number, "значение не того вида для типа " + std::to_string(type));
    }

    int32_t operation(const Element& e)
    {
        if (e.kind != kOperation)
            refuse(e.number, std::string("ожидалась операция, а не ") + kindWord(e.kind));
        return e.operation;
    }

    std::string column(const DataField& f) const { return _alias + "." + quoteIdentifier(f.column); }

    void compare(const std::string& col, const char* sign, const SqlValue& v)
    {
        _out.sql += col + " " + sign + " ";
        _out.bind(v);
    }

    void condition(Block& b)
    {
        if (b.operation == kRangeOpen || b.operation == kRangeClosed) {
            rangeCondition(b);
            return;
        }
        if (b.elements.size() != 3)
            refuseStream("условие из " + std::to_string(b.elements.size()) + " элементов");
        const Element& fe = b.elements[0];
        if (fe.kind != kField)
            refuse(fe.number, std::string("ожидалось поле, а не ") + kindWord(fe.kind));
        int32_t type = 0;
        const DataField& f = field(fe, type);
        const int32_t op = operation(b.elements[1]);
        const Element& ve = b.elements[2];
        checkValue(ve, type, op);
        if (b.range != 0 && type != kTypeDate)
            refuse(fe.number, "деление на периоды для поля типа " + std::to_string(type));
        const std::string col = column(f);
        switch (op) {
        case kEqual: case kNotEqual: {
            // A list stands for any of its values. A NULL row is "not equal"
            // to a list that does not name NULL, as for the negative text tests.
            _out.sql += op == kNotEqual ? "coalesce(NOT (" : "(";
            bool first = true;
            for (const SqlValue& v : ve.values) {
                _out.sql += first ? "" : " OR ";
                first = false;
                if (v.index() == 0)
                    _out.sql += col + " IS NULL";
                else if (b.range != 0)
                    period(col, std::get<double>(v), b.range, kEqual);
                else
                    compare(col, "=", v);
            }
            _out.sql += op == kNotEqual ? "), 1)" : ")";
            break;
        }
        case kLess: case kLessEqual: case kGreater: case kGreaterEqual:
            if (b.range != 0) {
                period(col, std::get<double>(ve.values[0]), b.range, op);
            } else {
                static const char* const signs[] = {"<", "<=", ">", ">="};
                compare(col, signs[op - kLess], ve.values[0]);
            }
            break;
        case kContains: case kNotContains: case kBegins: case kNotBegins: case kEnds: case kNotEnds:
            if (type != kTypeString)
                refuse(b.elements[1].number, "операция " + std::to_string(op) + " для поля типа " +
                                                 std::to_string(type));
            text(col, op, ve.values[0]);
            break;
        default:
            refuse(b.elements[1].number, "операция " + std::to_string(op));
        }
    }

    // Text matches are made with instr and substr, so that the value's own
    // characters never act as patterns. A NULL text matches no positive test
    // and every negative one.
    void text(const std::string& col, int32_t op, const SqlValue& v)
    {
        const bool negative = op == kNotContains || op == kNotBegins || op == kNotEnds;
        _out.sql += negative ? "coalesce(NOT (" : "coalesce((";
        if (op == kContains || op == kNotContains) {
            _out.sql += "instr(" + col + ", ";
            _out.bind(v);
            _out.sql += ") > 0";
        } else if (op == kBegins || op == kNotBegins) {
            _out.sql += "substr(" + col + ", 1, length(";
            _out.bind(v);
            _out.sql += ")) = ";
            _out.bind(v);
        } else {
            _out.sql += "length(" + col + ") >= length(";
            _out.bind(v);
            _out.sql += ") AND substr(" + col + ", length(" + col + ") - length(";
            _out.bind(v);
            _out.sql += ") + 1) = ";
            _out.bind(v);
        }
        _out.sql += negative ? "), 1)" : "), 0)";
    }

    // A date compared by the calendar period that holds it.
    void period(const std::string& col, double date, int32_t range, int32_t op)
    {
        if (range < 1 || range > 4)
            refuseStream("деление на периоды " + std::to_string(range));
        double start = 0, end = 0;
        datePeriod(date, range, start, end);
        switch (op) {
        case kEqual:
            _out.sql += "(";
            compare(col, ">=", start);
            _out.sql += " AND ";
            compare(col, "<", end);
            _out.sql += ")";
            break;
        case kLess: compare(col, "<", start); break;
        case kLessEqual: compare(col, "<", end); break;
        case kGreater: compare(col, ">=", end); break;
        default: compare(col, ">=", start); break;
        }
    }

    void rangeCondition(Block& b)
    {
        if (b.elements.size() != 5)
            refuseStream("диапазон из " + std::to_string(b.elements.size()) + " элементов");
        const Element& fe = b.elements[2];
        if (fe.kind != kField)
            refuse(fe.number, std::string("ожидалось поле, а не ") + kindWord(fe.kind));
        int32_t type = 0;
        const DataField& f = field(fe, type);
        for (size_t i : {1, 3}) {
            const int32_t op = operation(b.elements[i]);
            if (op < kLess || op > kGreaterEqual)
                refuse(b.elements[i].number, "операция " + std::to_string(op) + " в диапазоне");
        }
        checkValue(b.elements[0], type, kLess);
        checkValue(b.elements[4], type, kLess);
        if (b.range != 0 && type != kTypeDate)
            refuse(fe.number, "деление на периоды для поля типа " + std::to_string(type));
        const std::string col = column(f);
        const bool closed = b.operation == kRangeClosed;
        _out.sql += "(";
        if (b.range != 0) {
            period(col, std::get<double>(b.elements[0].values[0]), b.range, closed ? kGreaterEqual : kGreater);
            _out.sql += " AND ";
            period(col, std::get<double>(b.elements[4].values[0]), b.range, closed ? kLessEqual : kLess);
        } else {
            compare(col, closed ? ">=" : ">", b.elements[0].values[0]);
            _out.sql += " AND ";
            compare(col, closed ? "<=" : "<", b.elements[4].values[0]);
        }
        _out.sql += ")";
    }

    const FieldSet& _fields;
    const std::string& _alias;
    SqlBuilder& _out;
    std::vector<Unit>* _units = nullptr;
    size_t _at = 0;
    int _depth = 0;
};

} // namespace

void SqlBuilder::bind(SqlValue value)
{
    values.push_back(std::move(value));
    sql += "?" + std::to_string(first + static_cast<int>(values.size()));
}

const DataField* FieldSet::find(int32_t id) const
{
    static const DataField recordId = [] {
        DataField f;
        f.id = -1;
        f.column = "id";
        f.dataType = -1;
        return f;
    }();
    if (id == -1)
        return &recordId;
    for (const DataField* f : fields)
        if (f->id == id)
            return f;
    return nullptr;
}

void datePeriod(double date, int32_t range, double& start, double& end)
{
    // 1899-12-30 is day -25569 of the Unix epoch.
    constexpr int64_t kEpoch = -25569;
    const double clamped = std::isfinite(date) ? std::fmax(-1e7, std::fmin(1e7, date)) : 0;
    const int64_t day = static_cast<int64_t>(std::floor(clamped));
    int64_t y = 0, m = 0, d = 0;
    civilFromDays(day + kEpoch, y, m, d);
    int64_t from = day, to = day + 1;
    switch (range) {
    case 2:
        from = daysFromCivil(y, m, 1) - kEpoch;
        to = (m == 12 ? daysFromCivil(y + 1, 1, 1) : daysFromCivil(y, m + 1, 1)) - kEpoch;
        break;
    case 3: {
        const int64_t q = (m - 1) / 3 * 3 + 1;
        from = daysFromCivil(y, q, 1) - kEpoch;
        to = (q == 10 ? daysFromCivil(y + 1, 1, 1) : daysFromCivil(y, q + 3, 1)) - kEpoch;
        break;
    }
    case 4:
        from = daysFromCivil(y, 1, 1) - kEpoch;
        to = daysFromCivil(y + 1, 1, 1) - kEpoch;
        break;
    default:
        break;
    }
    start = static_cast<double>(from);
    end = static_cast<double>(to);
}

void compileDataFilter(std::string_view stream, const FieldSet& fields, const std::string& rowAlias,
                       SqlBuilder& out)
{
    TagReader r(stream);
    TagItem item;
    if (!r.next(item) || item.tag != 5)
        refuseStream("нет признака фильтра");
    std::vector<Unit> units;
    std::optional<Block> open;
    size_t number = 0;
    auto closeBlock = [&] {
        if (open) {
            Unit u;
            u.block = std::move(open);
            u.element.number = number;
            units.push_back(std::move(u));
            open.reset();
        }
    };
    while (r.next(item)) {
        switch (item.tag) {
        case 1: {
            const uint32_t kind = payloadU32(item);
            ++number;
            TagItem nested;
            if (!r.next(nested) || nested.tag != 202)
                refuse(number, "нет описания элемента");
            Element e = readElement(kind, number, nested.payload);
            if (open && kind != kSymbol) {
                open->elements.push_back(std::move(e));
            } else {
                closeBlock();
                Unit u;
                u.element = std::move(e);
                units.push_back(std::move(u));
            }
            break;
        }
        case 2:
            payloadU32(item);
            closeBlock();
            open.emplace();
            break;
        case 3:
        case 6:
            if (!open)
                refuseStream("признак " + std::to_string(item.tag) + " вне условия");
            (item.tag == 3 ? open->operation : open->range) = payloadI32(item);
            break;
        case 4:
            closeBlock();
            break;
        default:
            refuseStream("признак " + std::to_string(item.tag));
        }
    }
    closeBlock();
    if (units.empty())
        refuseStream("пустой фильтр");
    Compiler(fields, rowAlias, out).run(units);
}

} // namespace testserver
