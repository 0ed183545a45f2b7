// Kernel Patricia tree.
//
// Internal nodes test one bit each, bits increasing along every path, and all keys under
// a node agree on every bit before the node's bit. A leaf holds one key with its records
// (the first record and, for linked records, the chain behind it); keys that compare
// unequal but have identical bit strings share a leaf through the `same` list.
#include "zym/kernel/kuPTree.h"

#include <exception>
#include <vector>

#include "zym/kernel/kuErr.h"

ku_PTreeKey::~ku_PTreeKey() = default;
ku_PTreeRecord::~ku_PTreeRecord() = default;
ku_PTreeRecordLinked::~ku_PTreeRecordLinked() = default;

void ku_PTreeRecordLinked::ku_aPTreeRecordRecord(ku_PTreeRecordLinked* record)
{
    if (!record) ku_err::ku_assertFail("ku_aPTreeRecordRecord: null record");
    ku_PTreeRecordLinked* tail = this;
    for (;;) {
        if (tail == record) ku_err::ku_assertFail("ku_aPTreeRecordRecord: record already chained");
        if (!tail->next_) break;
        tail = tail->next_;
    }
    tail->next_ = record;
}

struct ku_PTree::Node {
    short bit = -1;  // tested bit of an internal node; -1 for a leaf
    Node* child[2] = {nullptr, nullptr};
    // Leaf: the key (of the first record), the first record, the last record of the
    // chain (null when the first record cannot chain) and the next leaf with the same
    // bit string.
    ku_PTreeKey* key = nullptr;
    ku_PTreeRecord* first = nullptr;
    ku_PTreeRecordLinked* tail = nullptr;
    Node* same = nullptr;
};

namespace {

inline int bitOf(ku_PTreeKey* key, short bit) { return key->ku_tPTreeKeyBit(bit) ? 1 : 0; }

// Last record of the chain that starts at record, and the chain's length.
ku_PTreeRecordLinked* chainEnd(ku_PTreeRecordLinked* record, int& length)
{
    length = 1;
    while (ku_PTreeRecordLinked* next = record->ku_nPTreeRecordRecord()) {
        record = next;
        ++length;
    }
    return record;
}

}  // namespace

ku_PTree::Node* ku_PTree::descend(ku_PTreeKey* key) const
{
    Node* node = root_;
    while (node->bit >= 0) node = node->child[bitOf(key, node->bit)];
    return node;
}

short ku_PTree::ku_aPTreeRecord(ku_PTreeRecord* record)
{
    if (!record) return 0;
    ku_PTreeKey* key = record->ku_gPTreeRecordKey();
    if (!key) return 0;

    auto makeLeaf = [&]() {
        Node* leaf = new Node;
        leaf->key = key;
        leaf->first = record;
        int length = 1;
        if (auto* linked = dynamic_cast<ku_PTreeRecordLinked*>(record)) leaf->tail = chainEnd(linked, length);
        count_ += length;
        return leaf;
    };

    if (!root_) {
        root_ = makeLeaf();
        return 1;
    }

    Node* leaf = descend(key);
    for (Node* e = leaf; e; e = e->same) {
        if (key->ku_gxPTreeKey1Key2BitDifferent(e->key) != -1) continue;
        // An equal key: chain behind its records when both sides can.
        auto* linked = dynamic_cast<ku_PTreeRecordLinked*>(record);
        if (!linked || !e->tail) return 0;
        // Refuse a record already held under this key (it would be disposed of twice).
        auto* head = dynamic_cast<ku_PTreeRecordLinked*>(e->first);
        for (ku_PTreeRecordLinked* c = head; c; c = c->ku_nPTreeRecordRecord())
            if (c == linked) return 0;
        e->tail->ku_aPTreeRecordRecord(linked);
        int length = 1;
        e->tail = chainEnd(linked, length);
        count_ += length;
        return 1;
    }

    short diff = key->ku_gxPTreeKey1Key2BitDifferent(leaf->key);
    int side = diff >= 0 ? bitOf(key, diff) : 0;
    if (diff < 0 || side == bitOf(leaf->key, diff)) {
        // Unequal keys with the same bit string: a neighbour in the same leaf.
        Node* n = makeLeaf();
        n->same = leaf->same;
        leaf->same = n;
        return 1;
    }

    // A new internal node at the first differing bit, above the first node on the key's
    // path that tests a later bit.
    Node** link = &root_;
    while ((*link)->bit >= 0 && (*link)->bit < diff) link = &(*link)->child[bitOf(key, (*link)->bit)];
    if ((*link)->bit == diff) return 0;  // a key class whose bits and differences disagree
    Node* inner = new Node;
    inner->bit = diff;
    inner->child[side] = makeLeaf();
    inner->child[1 - side] = *link;
    *link = inner;
    return 1;
}

ku_PTreeRecord* ku_PTree::ku_findPTreeRecord(ku_PTreeKey* key)
{
    if (!root_ || !key) return nullptr;
    for (Node* e = descend(key); e; e = e->same)
        if (key->ku_gxPTreeKey1Key2BitDifferent(e->key) == -1) return e->first;
    return nullptr;
}

ku_PTree::~ku_PTree() noexcept(false)
{
    std::exception_ptr failure;
    auto dispose = [&](ku_PTreeRecord* record) {
        try {
            record->ku_kPTreeRecord();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
        try {
            delete record;
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    };

    std::vector<Node*> pending;
    if (root_) pending.push_back(root_);
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (node->bit >= 0) {
            pending.push_back(node->child[0]);
            pending.push_back(node->child[1]);
            delete node;
            continue;
        }
        while (node) {
            // The chain is read before each record is disposed of.
            ku_PTreeRecordLinked* next = nullptr;
            if (node->tail) next = dynamic_cast<ku_PTreeRecordLinked*>(node->first)->ku_nPTreeRecordRecord();
            dispose(node->first);
            while (next) {
                ku_PTreeRecordLinked* after = next->ku_nPTreeRecordRecord();
                dispose(next);
                next = after;
            }
            Node* same = node->same;
            delete node;
            node = same;
        }
    }
    root_ = nullptr;
    count_ = 0;
    if (failure) std::rethrow_exception(failure);
}
