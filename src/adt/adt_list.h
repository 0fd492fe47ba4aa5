// Intrusive doubly linked lists: the items carry their own links, so linking
// never allocates.
#pragma once

#include <utility>

#include "adt/adt_exception.h"

namespace adt {

class ListItem {
public:
    ListItem() noexcept = default;
    // A copy is a new object that is in no list.
    ListItem(const ListItem&) noexcept {}
    ListItem& operator=(const ListItem&) noexcept { return *this; }
    virtual ~ListItem();

    ListItem* prev = nullptr;
    ListItem* next = nullptr;
};

class GenericList;

class GenericListIterator {
public:
    GenericListIterator() noexcept = default;
    explicit GenericListIterator(const GenericList& list) noexcept;
    explicit GenericListIterator(ListItem* item) noexcept : current(item) {}

    GenericListIterator& operator++();

    ListItem* current = nullptr;
};

// Owns its items: Clear() and the destructor delete them; the unlink and pop
// operations hand them back to the caller.
class GenericList {
public:
    GenericList() noexcept = default;
    GenericList(const GenericList&) = delete;
    GenericList& operator=(const GenericList&) = delete;
    ~GenericList();

    bool IsEmpty() const noexcept { return head == nullptr; }

    void Clear();
    void UnlinkAll() noexcept;
    bool Contains(const ListItem* item) const;

    void PushFront(ListItem* item);
    void PushBack(ListItem* item);
    void UnlinkItem(ListItem* item);
    void UnlinkItem(GenericListIterator& iter);
    void DeleteItem(ListItem* item);
    void DeleteItem(GenericListIterator& iter);
    ListItem* PopFront();
    ListItem* PopBack();
    void MoveToFront(ListItem* item);
    void MoveToBack(ListItem* item);
    void MoveToFront(GenericListIterator& iter);
    void MoveToBack(GenericListIterator& iter);
    void Merge(GenericList& list);
    void Swap(GenericList& other) noexcept;

    ListItem* head = nullptr;
    ListItem* tail = nullptr;

private:
    void checkFree(const ListItem* item) const;
};

inline GenericListIterator::GenericListIterator(const GenericList& list) noexcept : current(list.head) {}

// Items derived from ListItem.
template <typename ItemType>
class LinkedList : public GenericList {
public:
    class Iterator : public GenericListIterator {
    public:
        Iterator() noexcept = default;
        explicit Iterator(const LinkedList& list) noexcept : GenericListIterator(list) {}

        ItemType* Item() const noexcept { return static_cast<ItemType*>(current); }
        ItemType& operator*() const { return *operator->(); }
        ItemType* operator->() const
        {
            ADT_ASSERT(current);
            return static_cast<ItemType*>(current);
        }
        Iterator& operator++()
        {
            GenericListIterator::operator++();
            return *this;
        }
    };

    ItemType* Head() const noexcept { return static_cast<ItemType*>(head); }
    ItemType* Tail() const noexcept { return static_cast<ItemType*>(tail); }
    // Through the base: an item type may have members of its own named next or prev.
    static ItemType* Next(const ItemType* item) noexcept
    {
        return static_cast<ItemType*>(static_cast<const ListItem*>(item)->next);
    }
    static ItemType* Prev(const ItemType* item) noexcept
    {
        return static_cast<ItemType*>(static_cast<const ListItem*>(item)->prev);
    }

    ItemType* PopFront() { return static_cast<ItemType*>(GenericList::PopFront()); }
    ItemType* PopBack() { return static_cast<ItemType*>(GenericList::PopBack()); }
};

// A list of values, each held in its own linked item.
template <typename T>
class List : public GenericList {
public:
    class Item : public ListItem {
    public:
        template <typename... Args>
        explicit Item(Args&&... args) : value(std::forward<Args>(args)...) {}
        T value;
    };

    class Iterator : public GenericListIterator {
    public:
        Iterator() noexcept = default;
        explicit Iterator(const List& list) noexcept : GenericListIterator(list) {}

        T& Value() const { return operator->()->value; }
        Item* operator->() const
        {
            ADT_ASSERT(current);
            return static_cast<Item*>(current);
        }
        Iterator& operator++()
        {
            GenericListIterator::operator++();
            return *this;
        }
    };

    Item* Head() const noexcept { return static_cast<Item*>(head); }
    Item* Tail() const noexcept { return static_cast<Item*>(tail); }

    Item* PushBack(const T& value) { return pushed(new Item(value), false); }
    Item* PushBack(T&& value) { return pushed(new Item(std::move(value)), false); }
    Item* PushFront(const T& value) { return pushed(new Item(value), true); }
    Item* PushFront(T&& value) { return pushed(new Item(std::move(value)), true); }

    Item* PopFront() { return static_cast<Item*>(GenericList::PopFront()); }
    Item* PopBack() { return static_cast<Item*>(GenericList::PopBack()); }

private:
    Item* pushed(Item* item, bool front)
    {
        if (front)
            GenericList::PushFront(item);
        else
            GenericList::PushBack(item);
        return item;
    }
};

} // namespace adt
