#include "thinclient/net/incoming_frames.h"

#include <algorithm>
#include <cstring>

#include "adt/adt_tagged.h"
#include "thinclient/net/client_socket_stream.h"

namespace {

// Tags that make units.
const adt::Tag TAG_RESULT_DATA = 2;
const adt::Tag TAG_CONTENT = 3;
const adt::Tag TAG_ERROR_RESULT = 5;
const adt::Tag TAG_LOGIN_OK = 10;
const adt::Tag TAG_SERVER_STATE = 18;
const adt::Tag TAG_CONTENT_TYPE = 19;
const adt::Tag TAG_SALT = 22;
const adt::Tag TAG_HASH_NAME = 43;
const adt::Tag TAG_SUB_CODE = 131;

// Result header flags.
const uint32_t RESULT_NO_DATA = 1;
const uint32_t RESULT_HAS_INFO = 4;

const unsigned PULL_PIECE = 65536;
// Storage kept between replies.
const size_t KEEP_LIMIT = 4 * PULL_PIECE;

uint32_t loadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One item of the bytes as far as it has arrived.
struct Item {
    adt::Tag tag = 0;
    size_t payload = 0;  // where the payload starts
    uint64_t end = 0;    // where the item ends
};

class Scan {
public:
    Scan(const uint8_t* data, size_t size) : _data(data), _size(size) {}

    bool atEnd(size_t at) const { return at >= _size; }
    // The item's header has arrived.
    bool header(size_t at, Item& item) const
    {
        if (at + 2 > _size)
            return false;
        if (_data[at] == adt::TAG_LONG) {
            if (at + 6 > _size)
                return false;
            item.tag = _data[at + 1];
            item.payload = at + 6;
            item.end = item.payload + uint64_t(loadU32(_data + at + 2));
            return true;
        }
        item.tag = _data[at];
        item.payload = at + 2;
        item.end = item.payload + _data[at + 1];
        return true;
    }
    // The whole item has arrived.
    bool whole(size_t at, Item& item) const { return header(at, item) && item.end <= _size; }
    // `count` whole items from `at`: where they end, 0 when they have not all arrived.
    size_t items(size_t at, int count) const
    {
        Item item;
        for (int i = 0; i < count; ++i) {
            if (!whole(at, item))
                return 0;
            at = size_t(item.end);
        }
        return at;
    }
    uint32_t u32(const Item& item, size_t offset) const
    {
        return item.end - item.payload >= offset + 4 ? loadU32(_data + item.payload + offset) : 0;
    }
    size_t payloadSize(const Item& item) const { return size_t(item.end - item.payload); }

private:
    const uint8_t* _data;
    size_t _size;
};

// A result header, then its data item unless it has none, then the result
// information when flagged.
size_t resultDataUnit(const Scan& scan, const Item& head)
{
    size_t end = size_t(head.end);
    if (scan.payloadSize(head) < 12)
        return end;
    const uint32_t flags = scan.u32(head, 8);
    const int following = ((flags & RESULT_NO_DATA) ? 0 : 1) + ((flags & RESULT_HAS_INFO) ? 1 : 0);
    return following ? scan.items(end, following) : end;
}

// A progress header and the record item after it; an item of another kind
// after the header is a unit of its own, but is awaited so that the reader
// looking at it meets it whole.
size_t serverStateUnit(const Scan& scan, const Item& head)
{
    Item next;
    if (!scan.whole(size_t(head.end), next))
        return 0;
    return next.tag == TAG_CONTENT ? size_t(next.end) : size_t(head.end);
}

// An error header and its texts: kind items (19) each with its text item
// (3), or a plain text that ends the error. The end of what arrived after at
// least one text ends it too (the reader of the error stops there), so a
// server that ends its errors with a kind's text is not waited on for ever.
size_t errorUnit(const Scan& scan, const Item& head)
{
    size_t at = size_t(head.end);
    bool text = false;
    for (;;) {
        if (scan.atEnd(at))
            return text ? at : 0;
        Item item;
        if (!scan.header(at, item))
            return 0;
        if (item.tag == TAG_CONTENT)
            return scan.whole(at, item) ? size_t(item.end) : 0;
        if (item.tag != TAG_CONTENT_TYPE)
            return at;
        if (!scan.whole(at, item))
            return 0;
        if (scan.u32(item, 0) > 2 || scan.payloadSize(item) != 4)
            return size_t(item.end);
        const size_t textAt = size_t(item.end);
        Item content;
        if (!scan.header(textAt, content))
            return 0;
        if (content.tag != TAG_CONTENT)
            return textAt;
        if (!scan.whole(textAt, content))
            return 0;
        at = size_t(content.end);
        text = true;
    }
}

size_t loginReplyUnit(const Scan& scan, const Item& first)
{
    switch (first.tag) {
    case TAG_LOGIN_OK:
        return scan.items(size_t(first.end), 3);
    case TAG_HASH_NAME:
        return scan.items(size_t(first.end), 2);
    case TAG_SALT:
        return scan.items(size_t(first.end), 1);
    case TAG_SUB_CODE: {
        const uint32_t code = scan.u32(first, 0);
        if (scan.payloadSize(first) == 4 && (code == 1 || code == 2 || code == 15))
            return scan.items(size_t(first.end), 1);
        return size_t(first.end);
    }
    default:
        return size_t(first.end);
    }
}

} // namespace

size_t IncomingFrames::unitLength(const uint8_t* data, size_t size, Grouping grouping)
{
    const Scan scan(data, size);
    Item first;
    if (!scan.whole(0, first))
        return 0;
    switch (grouping) {
    case AGENT_PRELUDE:
        return scan.items(0, 2);
    case LOGIN_REPLY:
        return loginReplyUnit(scan, first);
    case REPLIES:
        break;
    }
    switch (first.tag) {
    case TAG_RESULT_DATA:
        return resultDataUnit(scan, first);
    case TAG_SERVER_STATE:
        return serverStateUnit(scan, first);
    case TAG_ERROR_RESULT:
        return errorUnit(scan, first);
    default:
        return size_t(first.end);
    }
}

bool IncomingFrames::pull(ClientSocketStream& stream)
{
    if (_served != 0) {
        _data.Shift(_served);
        _released -= _served;
        _served = 0;
    }
    // A long reply's storage goes once it has been read.
    if (_data.Size() == 0 && _data.AllocSize() > KEEP_LIMIT)
        _data.Clear();
    bool came = false;
    while (!_closed && stream.IsOpen()) {
        const size_t at = _data.Size();
        _data.SetSize(at + PULL_PIECE);
        const unsigned n = stream.readAvailable(_data.Data() + at, PULL_PIECE, _closed);
        _data.SetSize(at + n);
        if (n == 0)
            break;
        came = true;
    }
    return came;
}

bool IncomingFrames::release(Grouping grouping)
{
    const bool oneUnit = grouping != REPLIES;
    if (oneUnit && _released > _served)
        return true;
    while (_released < _data.Size()) {
        const size_t n = unitLength(_data.Data() + _released, _data.Size() - _released, grouping);
        if (n == 0)
            break;
        _released += n;
        if (oneUnit)
            break;
    }
    return _released > _served;
}

void IncomingFrames::releaseAll()
{
    _released = _data.Size();
}

void IncomingFrames::clear()
{
    _data.Clear();
    _served = 0;
    _released = 0;
    _closed = false;
}

unsigned IncomingFrames::Read(void* buf, unsigned len)
{
    const size_t n = std::min<size_t>(len, _released - _served);
    if (n != 0)
        std::memcpy(buf, _data.Data() + _served, n);
    _served += n;
    return unsigned(n);
}

unsigned IncomingFrames::Available()
{
    return unsigned(std::min<size_t>(_released - _served, 0xFFFFFFFFu));
}
