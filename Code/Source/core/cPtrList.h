// cPtrList: the program's doubly linked list of items (pointers or 32-bit
// values), one allocation per node. The list never owns what its items point
// to; an owner that wants its objects freed walks the list first.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
struct cPtrListNode {
    T item;
    cPtrListNode* next;
    cPtrListNode* prev;
};

template <typename T>
class cPtrList {
public:
    using Node = cPtrListNode<T>;

    cPtrList() = default;
    ~cPtrList() { RemoveAll(); }
    cPtrList(const cPtrList&) = delete;
    cPtrList& operator=(const cPtrList&) = delete;
    cPtrList(cPtrList&& other) noexcept { Swap(other); }
    cPtrList& operator=(cPtrList&& other) noexcept
    {
        if (this != &other) {
            RemoveAll();
            Swap(other);
        }
        return *this;
    }

    // Empties the list (frees its nodes, if any).
    void Init() { RemoveAll(); }

    Node* Head() const { return m_head; }
    Node* Tail() const { return m_tail; }
    bool IsEmpty() const { return m_head == nullptr; }

    // Appends after the tail. Null when the node cannot be allocated; the
    // list is then unchanged.
    Node* PushBack(const T& item)
    {
        Node* node = new (std::nothrow) Node{item, nullptr, m_tail};
        if (!node)
            return nullptr;
        if (m_tail)
            m_tail->next = node;
        else
            m_head = node;
        m_tail = node;
        return node;
    }

    // Inserts before the head. Null when the node cannot be allocated.
    Node* AddHead(const T& item)
    {
        Node* node = new (std::nothrow) Node{item, m_head, nullptr};
        if (!node)
            return nullptr;
        if (m_head)
            m_head->prev = node;
        else
            m_tail = node;
        m_head = node;
        return node;
    }

    // Number of nodes, counted by walking from the head.
    int Count() const
    {
        int n = 0;
        for (const Node* node = m_head; node; node = node->next)
            ++n;
        return n;
    }

    bool Contains(const T& item) const { return Find(item) != nullptr; }

    // First node, counted from the head, that holds the item; null when none.
    Node* Find(const T& item) const
    {
        for (Node* node = m_head; node; node = node->next)
            if (node->item == item)
                return node;
        return nullptr;
    }

    // Removes the first node, counted from the head, that holds the item.
    bool Remove(const T& item)
    {
        Node* node = Find(item);
        if (!node)
            return false;
        RemoveNode(node);
        return true;
    }

    // Unlinks and frees a node of this list; the neighbours, head and tail
    // are relinked.
    void RemoveNode(Node* node)
    {
        if (node->prev)
            node->prev->next = node->next;
        else
            m_head = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            m_tail = node->prev;
        delete node;
    }

    // Frees every node; the items are not touched.
    void RemoveAll()
    {
        Node* node = m_head;
        while (node) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        m_head = m_tail = nullptr;
    }

    // Replaces the contents with the other list's items, in its order. When a
    // node cannot be allocated the list keeps its old contents and the result
    // is false.
    bool CopyFrom(const cPtrList& other)
    {
        if (&other == this)
            return true;
        cPtrList copy;
        for (const Node* node = other.m_head; node; node = node->next)
            if (!copy.PushBack(node->item))
                return false;
        RemoveAll();
        Swap(copy);
        return true;
    }

    // Writes the node count as a signed 32-bit integer through putInt32, then
    // each item, head first, through writeItem. Both return false on failure,
    // which ends the write.
    template <typename PutInt32, typename WriteItem>
    bool Save(PutInt32&& putInt32, WriteItem&& writeItem) const
    {
        if (!putInt32(static_cast<int32_t>(Count())))
            return false;
        for (const Node* node = m_head; node; node = node->next)
            if (!writeItem(node->item))
                return false;
        return true;
    }

    // The plain form for lists of 32-bit values: each item as 4 bytes.
    template <typename PutInt32>
    bool Save(PutInt32&& putInt32) const
    {
        static_assert(sizeof(T) == 4 && (std::is_integral_v<T> || std::is_enum_v<T>),
                      "lists of pointers need a writer for their items");
        return Save(putInt32, [&](const T& item) { return putInt32(static_cast<int32_t>(item)); });
    }

private:
    void Swap(cPtrList& other) noexcept
    {
        std::swap(m_head, other.m_head);
        std::swap(m_tail, other.m_tail);
    }

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
};

// Walks a cPtrList in either direction and can remove as it goes.
template <typename T>
class cPtrListIterator {
public:
    using Node = cPtrListNode<T>;

    // start 0 = at the head, 1 = at the tail, anything else = past the end.
    cPtrListIterator(cPtrList<T>& list, int start) : m_list(&list) { Reset(start); }

    void Reset(int start)
    {
        m_current = start == 0 ? m_list->Head() : start == 1 ? m_list->Tail() : nullptr;
    }

    Node* CurrentNode() const { return m_current; }

    // -1 and the current item while a node is current, 0 past the end.
    int GetCurrent(T& item) const
    {
        if (!m_current)
            return 0;
        item = m_current->item;
        return -1;
    }

    void Next()
    {
        if (m_current)
            m_current = m_current->next;
    }

    void Prev()
    {
        if (m_current)
            m_current = m_current->prev;
    }

    // Hands out the current item, frees its node and makes the following node
    // current. 0 (nothing done) past the end, else 1.
    int RemoveCurrent(T& item)
    {
        Node* node = m_current;
        if (!node)
            return 0;
        item = node->item;
        m_current = node->next;
        m_list->RemoveNode(node);
        return 1;
    }

private:
    cPtrList<T>* m_list;
    Node* m_current = nullptr;
};

// A tile position held by cPointList.
struct cTilePoint {
    int32_t x;
    int32_t y;
    friend bool operator==(const cTilePoint&, const cTilePoint&) = default;
};

// Doubly linked list of tile points.
using cPointList = cPtrList<cTilePoint>;
