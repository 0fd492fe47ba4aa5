// The tagged form of layouts, their columns and rows, and rankings, as form
// descriptions hold them. Integers are 4 bytes; a value out of range reads
// as the field's default instead of failing the form.
#include "adt/adt_tagged_reader.h"
#include "adt/adt_tagged_writer.h"
#include "thinclient/gui/widgets/gui_layout.h"
#include "thinclient/gui/widgets/gui_ranking.h"

namespace gui {

namespace {

// The entry that holds a nested stream after its announcing entry.
constexpr adt::Tag nestedTag = 202;

LayoutRanging readRanging(adt::TaggedReader& r)
{
    const int32_t v = r.GetInt32();
    return v < 0 || v >= 3 ? lrAuto : LayoutRanging(v);
}

LayoutAlign readAlign(adt::TaggedReader& r, LayoutAlign outOfRange)
{
    const int32_t v = r.GetInt32();
    return v < 0 || v >= 7 ? outOfRange : LayoutAlign(v);
}

// Each item is an announcing entry (its body skipped) and the entry after
// it, whatever its tag, holding the item's own stream.
template <class List, class Item>
List* loadItems(adt::TaggedReader& r)
{
    auto* list = new List;
    try {
        while (r.NextTag()) {
            r.GetEx(nullptr, 0);
            adt::MemoryTaggedReader itemStream;
            r.Get(itemStream);
            Item item;
            item.load(itemStream);
            list->pushBack(item);
        }
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}

template <class List>
void storeItems(adt::Tag tag, const List* list, adt::TaggedWriter& w)
{
    if (!list || list->count() == 0)
        return;
    adt::MemoryTaggedWriter listStream;
    for (const auto& item : *list) {
        adt::MemoryTaggedWriter itemStream;
        item.store(itemStream);
        listStream.PutFlag(1);
        listStream.Put(nestedTag, itemStream);
    }
    w.PutFlag(tag);
    w.Put(nestedTag, listStream);
}

} // namespace

void LayoutItem::loadTag(adt::TaggedReader& r)
{
    switch (r.CurrentTag()) {
    case 1:
        ranging = readRanging(r);
        break;
    case 2:
        size = r.GetInt32();
        if (size > 0)
            flags &= ~_autoSize;
        break;
    case 3:
        weight = r.GetInt32();
        if (weight < 0)
            weight = 0;
        break;
    case 4:
        gap = r.GetInt32();
        break;
    case 5:
        minSize = r.GetInt32();
        break;
    default:
        break;
    }
}

void LayoutItem::load(adt::TaggedReader& r)
{
    while (r.NextTag())
        loadTag(r);
}

void LayoutItem::store(adt::TaggedWriter& w) const
{
    if (ranging != lrAuto)
        w.PutInt32(1, ranging);
    if (ranging == lrStretch) {
        if (weight != 0)
            w.PutInt32(3, weight);
    } else if (!autoSize() && size > 0) {
        w.PutInt32(2, size);
    }
    if (gap >= 0)
        w.PutInt32(4, gap);
    if (minSize != 0)
        w.PutInt32(5, minSize);
}

void Ranking::load(adt::TaggedReader& r)
{
    while (adt::Tag tag = r.NextTag()) {
        switch (tag) {
        case 1:
            flags |= newLine;
            break;
        case 2:
            colSpan = r.GetInt32();
            break;
        case 3:
            rowSpan = r.GetInt32();
            break;
        case 5:
            horzRanging = readRanging(r);
            break;
        case 6:
            vertRanging = readRanging(r);
            break;
        case 7:
            column = r.GetInt32();
            break;
        case 8:
            row = r.GetInt32();
            break;
        case 9:
            flags |= keepWithPrevious;
            break;
        case 10:
            horzAlign = readAlign(r, laDefault);
            break;
        case 11:
            vertAlign = readAlign(r, laDefault);
            break;
        default:
            break;
        }
    }
}

void Ranking::store(adt::TaggedWriter& w) const
{
    if (isNewLine())
        w.PutFlag(1);
    if (column != -1)
        w.PutInt32(7, column);
    if (row != -1)
        w.PutInt32(8, row);
    if (colSpan != 1)
        w.PutInt32(2, colSpan);
    if (rowSpan != 1)
        w.PutInt32(3, rowSpan);
    if (horzRanging != lrAuto)
        w.PutInt32(5, horzRanging);
    if (vertRanging != lrAuto)
        w.PutInt32(6, vertRanging);
    if (isKeepWithPrevious())
        w.PutFlag(9);
    if (horzAlign != laDefault)
        w.PutInt32(10, horzAlign);
    if (vertAlign != laDefault)
        w.PutInt32(11, vertAlign);
}

void Layout::load(adt::TaggedReader& r)
{
    while (adt::Tag tag = r.NextTag()) {
        switch (tag) {
        case 1:
            _horzGap = r.GetInt32();
            break;
        case 2:
            _vertGap = r.GetInt32();
            break;
        case 4:
            _horzAlign = readAlign(r, laLeft);
            break;
        case 5:
            _vertAlign = readAlign(r, laCenter);
            break;
        case 6:
            _marginLeft = r.GetInt32();
            break;
        case 7:
            _marginRight = r.GetInt32();
            break;
        case 8:
            _marginTop = r.GetInt32();
            break;
        case 9:
            _marginBottom = r.GetInt32();
            break;
        case 10:
        case 11:
            r.GetEx(nullptr, 0);
            if (layoutType() == ltGrid) {
                adt::MemoryTaggedReader listStream;
                r.Get(listStream);
                if (tag == 10) {
                    LayoutColumns* columns = loadItems<LayoutColumns, LayoutColumn>(listStream);
                    delete _columns;
                    _columns = columns;
                } else {
                    LayoutRows* rows = loadItems<LayoutRows, LayoutRow>(listStream);
                    delete _rows;
                    _rows = rows;
                }
            } else if (!r.NextTag()) {
                // The nested list is skipped with the next entry's header.
                return;
            }
            break;
        default:
            loadTag(r);
            break;
        }
    }
}

void Layout::store(adt::TaggedWriter& w) const
{
    if (layoutType() == ltNone)
        return;
    if (_horzGap != 0)
        w.PutInt32(1, _horzGap);
    if (_vertGap != 0)
        w.PutInt32(2, _vertGap);
    if (_horzAlign != laLeft)
        w.PutInt32(4, _horzAlign);
    if (_vertAlign != laCenter)
        w.PutInt32(5, _vertAlign);
    if (_marginLeft != 0)
        w.PutInt32(6, _marginLeft);
    if (_marginRight != 0)
        w.PutInt32(7, _marginRight);
    if (_marginTop != 0)
        w.PutInt32(8, _marginTop);
    if (_marginBottom != 0)
        w.PutInt32(9, _marginBottom);
    if (layoutType() == ltGrid) {
        storeItems(10, _columns, w);
        storeItems(11, _rows, w);
    }
}

void Layout::storeTo(unsigned char tag, adt::TaggedWriter& w) const
{
    adt::MemoryTaggedWriter stream;
    store(stream);
    if (stream.IsEmpty())
        return;
    w.PutInt32(tag, int32_t(layoutType()));
    w.Put(nestedTag, stream);
}

} // namespace gui
