// Kernel Patricia tree: records keyed by bit strings.
//
// The tree never sees key bytes; it works only through the virtual operations of
// ku_PTreeKey (read one bit, find the first differing bit) and ku_PTreeRecord (give the
// record's key, release the record). A class may be its own key and record at once by
// deriving from ku_PTreeKey and ku_PTreeRecordLinked; the tree reaches the key through
// ku_gPTreeRecordKey() and never casts between the two bases.
//
// What a key class must provide:
// - ku_tPTreeKeyBit(bit): bit number `bit` of the key, 0 or 1; every bit past the end of
//   the key reads 0, so a key is an infinite bit string with trailing zeros.
// - ku_gxPTreeKey1Key2BitDifferent(other): -1 when the two keys are equal, else the first
//   bit at which their bit strings differ. Keys may be unequal with identical bit strings
//   (for instance a key class that tells "ab" from "ab\0" by length); such a pair may
//   answer any non-negative bit, and the tree keeps those keys side by side in one leaf.
// Equality is decided by ku_gxPTreeKey1Key2BitDifferent alone.
//
// Bit numbering of ku_tKeyBit and ku_gxBitDifferent: bit 0 is the most significant bit
// (0x80) of byte 0, bit 8 the most significant bit of byte 1, and so on.
#ifndef ZYM_KERNEL_KUPTREE_H
#define ZYM_KERNEL_KUPTREE_H

// Bit number `bit` (0 or 1) of a byte string; a negative bit or null bytes answer 0.
inline short ku_tKeyBit(const unsigned char* bytes, short bit)
{
    if (!bytes || bit < 0) return 0;
    return static_cast<short>((bytes[bit >> 3] >> (7 - (bit & 7))) & 1);
}

// The first bit (0 = 0x80 ... 7 = 0x01) in which two bytes differ; -1 when they are equal.
inline short ku_gxBitDifferent(unsigned char a, unsigned char b)
{
    unsigned int d = static_cast<unsigned int>(a ^ b);
    if (d == 0) return -1;
    short bit = 0;
    while (!(d & 0x80u)) {
        d <<= 1;
        ++bit;
    }
    return bit;
}

// A key of the tree.
class ku_PTreeKey {
public:
    virtual ~ku_PTreeKey();
    // Bit number `bit` of the key (0 or 1), 0 past the end of the key.
    virtual short ku_tPTreeKeyBit(short bit) = 0;
    // -1 when this key equals other, else the first bit in which they differ.
    virtual short ku_gxPTreeKey1Key2BitDifferent(ku_PTreeKey* other) = 0;
};

// A record of the tree.
class ku_PTreeRecord {
public:
    virtual ~ku_PTreeRecord();
    // The record's key; it must stay valid and unchanged while the tree holds the record.
    virtual ku_PTreeKey* ku_gPTreeRecordKey() = 0;
    // Releases what the record holds; the tree calls it just before deleting the record.
    virtual void ku_kPTreeRecord() = 0;
};

// A record that can chain further records under the same key. The chain is a singly
// linked list in insertion order; it does not own its members (the tree does), and a
// copy of a record starts outside any chain.
class ku_PTreeRecordLinked : public ku_PTreeRecord {
public:
    ku_PTreeRecordLinked() = default;
    ku_PTreeRecordLinked(const ku_PTreeRecordLinked&) : ku_PTreeRecord() {}
    ku_PTreeRecordLinked& operator=(const ku_PTreeRecordLinked&) { return *this; }
    ~ku_PTreeRecordLinked() override;

    // Appends record (with whatever is chained behind it) at the end of this record's
    // chain. A null record, or one already in the chain, is an assertion.
    virtual void ku_aPTreeRecordRecord(ku_PTreeRecordLinked* record);
    // The next record of the chain, null at its end.
    virtual ku_PTreeRecordLinked* ku_nPTreeRecordRecord() { return next_; }

private:
    ku_PTreeRecordLinked* next_ = nullptr;
};

// The tree. It owns the records added to it and disposes of them when destroyed.
class ku_PTree {
public:
    ku_PTree() = default;
    ku_PTree(const ku_PTree&) = delete;
    ku_PTree& operator=(const ku_PTree&) = delete;
    // Disposes of every record held, chained ones included: ku_kPTreeRecord(), then
    // delete. A record whose release throws is still deleted and the others still
    // disposed of; the first exception is then passed on.
    virtual ~ku_PTree() noexcept(false);

    // Adds a record under its key; 1 on success. When a record with an equal key is
    // already held and both are ku_PTreeRecordLinked, the new one is chained behind
    // the records of that key (answer 1). 0, with nothing changed: a null record or
    // key, an equal key whose records cannot be chained, or a record already held.
    short ku_aPTreeRecord(ku_PTreeRecord* record);
    // The first record added under a key equal to key (ku_gxPTreeKey1Key2BitDifferent
    // of key with the stored key answering -1); null when there is none.
    ku_PTreeRecord* ku_findPTreeRecord(ku_PTreeKey* key);
    // Number of records held, chained ones included.
    int ku_sPTreeRecord() const { return count_; }

private:
    struct Node;
    Node* descend(ku_PTreeKey* key) const;
    Node* root_ = nullptr;
    int count_ = 0;
};

#endif
