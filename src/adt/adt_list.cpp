#include "adt/adt_list.h"

namespace adt {

ListItem::~ListItem() = default;

GenericListIterator& GenericListIterator::operator++()
{
    ADT_ASSERT(current);
    current = current->next;
    return *this;
}

GenericList::~GenericList()
{
    Clear();
}

// Items leave the list one at a time before they are deleted, so a
// destructor that looks at the list (or unlinks a neighbour) sees it whole.
void GenericList::Clear()
{
    while (ListItem* item = PopFront())
        delete item;
}

void GenericList::UnlinkAll() noexcept
{
    ListItem* item = head;
    while (item) {
        ListItem* following = item->next;
        item->prev = item->next = nullptr;
        item = following;
    }
    head = tail = nullptr;
}

bool GenericList::Contains(const ListItem* item) const
{
    ADT_ASSERT(item);
    if (item == head || item == tail)
        return true;
    for (const ListItem* p = head; p; p = p->next)
        if (p == item)
            return true;
    return false;
}

// The link checks cannot see an item that is alone in a list (both links are
// null); at least this list's own single item is refused.
void GenericList::checkFree(const ListItem* item) const
{
    ADT_ASSERT(item);
    ADT_ASSERT_TEXT(item->prev == nullptr, "item->prev==0");
    ADT_ASSERT_TEXT(item->next == nullptr, "item->next==0");
    ADT_ASSERT(item != head);
}

void GenericList::PushFront(ListItem* item)
{
    checkFree(item);
    item->next = head;
    if (head)
        head->prev = item;
    else
        tail = item;
    head = item;
}

void GenericList::PushBack(ListItem* item)
{
    checkFree(item);
    item->prev = tail;
    if (tail)
        tail->next = item;
    else
        head = item;
    tail = item;
}

void GenericList::UnlinkItem(ListItem* item)
{
    ADT_ASSERT(item);
    if (item != head && item != tail)
        ADT_ASSERT(Contains(item));
    if (item->prev)
        item->prev->next = item->next;
    else
        head = item->next;
    if (item->next)
        item->next->prev = item->prev;
    else
        tail = item->prev;
    item->prev = item->next = nullptr;
}

void GenericList::UnlinkItem(GenericListIterator& iter)
{
    ADT_ASSERT(iter.current);
    ListItem* item = iter.current;
    iter.current = item->next;
    UnlinkItem(item);
}

void GenericList::DeleteItem(ListItem* item)
{
    UnlinkItem(item);
    delete item;
}

void GenericList::DeleteItem(GenericListIterator& iter)
{
    ADT_ASSERT(iter.current);
    ListItem* item = iter.current;
    UnlinkItem(iter);
    delete item;
}

ListItem* GenericList::PopFront()
{
    ListItem* item = head;
    if (item)
        UnlinkItem(item);
    return item;
}

ListItem* GenericList::PopBack()
{
    ListItem* item = tail;
    if (item)
        UnlinkItem(item);
    return item;
}

void GenericList::MoveToFront(ListItem* item)
{
    ADT_ASSERT(item);
    ADT_ASSERT(head);
    ADT_ASSERT(tail);
    if (item == head)
        return;
    UnlinkItem(item);
    PushFront(item);
}

void GenericList::MoveToBack(ListItem* item)
{
    ADT_ASSERT(item);
    ADT_ASSERT(head);
    ADT_ASSERT(tail);
    if (item == tail)
        return;
    UnlinkItem(item);
    PushBack(item);
}

void GenericList::MoveToFront(GenericListIterator& iter)
{
    ADT_ASSERT(iter.current);
    ListItem* item = iter.current;
    iter.current = item->next;
    MoveToFront(item);
}

void GenericList::MoveToBack(GenericListIterator& iter)
{
    ADT_ASSERT(iter.current);
    ListItem* item = iter.current;
    iter.current = item->next;
    MoveToBack(item);
}

void GenericList::Merge(GenericList& list)
{
    ADT_ASSERT(&list != this);
    if (!list.head)
        return;
    if (tail) {
        tail->next = list.head;
        list.head->prev = tail;
    } else {
        head = list.head;
    }
    tail = list.tail;
    list.head = list.tail = nullptr;
}

void GenericList::Swap(GenericList& other) noexcept
{
    std::swap(head, other.head);
    std::swap(tail, other.tail);
}

} // namespace adt
