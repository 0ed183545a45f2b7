// Patricia tree: insertion, lookup, chaining under one key and disposal of the records.
#include "zym/kernel/kuPTree.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "zym/kernel/kuErr.h"

namespace {

// What happened to each record, by id.
struct Ledger {
    // Both vectors count calls, so a second release or delete shows as 2 rather than going
    // unnoticed. Records write here from their destructors, so a ledger must outlive them.
    std::vector<int> released, deleted;
    // True only if the release count was exactly 1 when the destructor ran.
    std::vector<bool> releasedBeforeDelete;
    int throwOn = -1;  // id whose release throws

    // The three vectors grow in step and the new index is the id, so ids follow the order in which
    // records are created, starting at 0.
    int add()
    {
        released.push_back(0);
        deleted.push_back(0);
        releasedBeforeDelete.push_back(false);
        return static_cast<int>(released.size()) - 1;
    }
};

// Byte-string keys compared with zero padding, as the parameter records do; with
// lengthCounts the length breaks ties, so "ab" and "ab\0" are different keys.
class ByteKey : public ku_PTreeKey {
public:
    ByteKey(std::string bytes, bool lengthCounts) : bytes_(std::move(bytes)), lengthCounts_(lengthCounts) {}

    // Bit 0 is the high bit of the first byte. Bits beyond the end read as 0, which gives the zero
    // padding and keeps the lookup inside the string. Bit -1 also reads as 0.
    short ku_tPTreeKeyBit(short bit) override
    {
        if (bit / 8 >= static_cast<int>(bytes_.size())) return 0;
        return ku_tKeyBit(reinterpret_cast<const unsigned char*>(bytes_.data()), bit);
    }
    // Returns the number of the first bit in which the padded keys differ, or -1 if they are
    // equal. For "ab" and "ac" the second bytes are 0x62 and 0x63, which differ in their last bit,
    // so the result is 8 * 1 + 7 = 15. A key of another type makes the reference cast throw.
    short ku_gxPTreeKey1Key2BitDifferent(ku_PTreeKey* other) override
    {
        const std::string& o = dynamic_cast<ByteKey&>(*other).bytes_;
        size_t len = std::max(bytes_.size(), o.size());
        for (size_t i = 0; i < len; ++i) {
            auto a = static_cast<unsigned char>(i < bytes_.size() ? bytes_[i] : 0);
            auto b = static_cast<unsigned char>(i < o.size() ? o[i] : 0);
            if (a != b) return static_cast<short>(8 * i + ku_gxBitDifferent(a, b));
        }
        // Reached only when the padded bytes agree. "ab" and "ab\0" give 8 * 2 = 16, the first bit
        // after the shorter key. Both keys still read 0 at that bit, so the bit alone cannot
        // separate them and the tree has to compare whole keys.
        if (lengthCounts_ && bytes_.size() != o.size()) return static_cast<short>(8 * std::min(bytes_.size(), o.size()));
        return -1;
    }

private:
    std::string bytes_;
    bool lengthCounts_;
};

// Key first, linked record second: the layout of the library's parameter records.
class ByteRecord : public ByteKey, public ku_PTreeRecordLinked {
public:
    ByteRecord(const std::string& bytes, Ledger& ledger, bool lengthCounts = true)
        : ByteKey(bytes, lengthCounts), ledger_(ledger), id_(ledger.add())
    {
    }
    ~ByteRecord() override
    {
        // The counts are written before the ledger learns whether the release came first, and the
        // release count itself is left untouched here.
        ++ledger_.deleted[id_];
        ledger_.releasedBeforeDelete[id_] = ledger_.released[id_] == 1;
    }
    // The record is its own key, so the key lives exactly as long as the record.
    ku_PTreeKey* ku_gPTreeRecordKey() override { return this; }
    // The call is counted before the possible throw, so a failing release still shows as 1 in the
    // ledger.
    void ku_kPTreeRecord() override
    {
        ++ledger_.released[id_];
        if (id_ == ledger_.throwOn) ku_err::ku_assertFail("release failed");
    }
    int id() const { return id_; }

private:
    Ledger& ledger_;
    int id_;
};

// A record that cannot chain.
class PlainRecord : public ku_PTreeRecord {
public:
    // The base is the plain record type without a chain link, which is why a second one with an
    // equal key has to be refused.
    PlainRecord(const std::string& bytes, Ledger& ledger) : key_(bytes, true), ledger_(ledger), id_(ledger.add()) {}
    // The releasedBeforeDelete entry is not set here and stays false for such records.
    ~PlainRecord() override { ++ledger_.deleted[id_]; }
    ku_PTreeKey* ku_gPTreeRecordKey() override { return &key_; }
    void ku_kPTreeRecord() override { ++ledger_.released[id_]; }

private:
    ByteKey key_;
    Ledger& ledger_;
    int id_;
};

// The record base is not the first base of ByteRecord, so the conversion may shift the address.
// Doing it here lets comparisons use the pointer type the tree returns.
ku_PTreeRecord* asRecord(ByteRecord* r) { return r; }

// Expected stops are reported to a handler that keeps them off the error stream.
void quiet(const char*) { ku_sysErrors().ku_errHandled(); }
// Called anew before each error a test expects.
void expectQuietly() { ku_sysErrors().ku_pushConHdlr(quiet); }

// The count includes the first record, so an unchained one gives 1. A null pointer or a record
// without a link fails the cast and gives 0.
int chainLength(ku_PTreeRecord* first)
{
    int n = 0;
    for (auto* r = dynamic_cast<ku_PTreeRecordLinked*>(first); r; r = r->ku_nPTreeRecordRecord()) ++n;
    return n;
}

// Hand-picked keys (prefixes of each other, keys that differ only by trailing zero
// bytes, the empty key, single high and low bits) and pseudo-random ones.
std::vector<std::string> distinctKeys()
{
    using namespace std::string_literals;
    // The s suffix keeps embedded and trailing zero bytes, which a conversion from a plain C
    // string would cut off.
    std::vector<std::string> keys{""s,       "\0"s,     "\0\0"s,  "a"s,       "ab"s,   "ab\0"s, "ab\0\0"s,
                                  "abc"s,    "abd"s,    "abc\0"s, "b"s,       "\x80"s, "\x01"s, "\xff\xff"s,
                                  "\x80\0"s, "ab\0c"s,  "abcd"s,  "\x7f\xff"s};
    // Seeding the set with the hand-picked keys stops the generator from adding one of them again.
    std::set<std::string> seen(keys.begin(), keys.end());
    unsigned state = 12345u;
    // Unsigned arithmetic wraps by definition, so the sequence, and with it the key list, is the
    // same in each run.
    auto next = [&state]() { return state = state * 1103515245u + 12345u; };
    while (keys.size() < 400) {
        // The shift binds tighter than the mask, giving lengths 0 to 7. Higher bits are taken
        // because the low bits of such a generator repeat after short periods.
        std::string k(next() >> 16 & 7, '\0');
        for (char& c : k) c = static_cast<char>(next() >> 16 & 0x0f);  // few values: long shared prefixes
        if (seen.insert(k).second) keys.push_back(k);
    }
    return keys;
}

TEST(KuPTree, KeyBitsAndFirstDifferentBit)
{
    const unsigned char bytes[] = {0x80, 0x01};
    const struct {
        short bit, value;
    } bits[] = {{0, 1}, {1, 0}, {7, 0}, {8, 0}, {15, 1}, {-1, 0}};
    // The high bit of 0x80 is bit 0 and the low bit of 0x01 is bit 15.
    for (const auto& b : bits) EXPECT_EQ(ku_tKeyBit(bytes, b.bit), b.value) << "bit " << b.bit;

    const struct {
        unsigned char a, b;
        short bit;
    } diffs[] = {{0x80, 0x00, 0}, {0x01, 0x00, 7}, {0x10, 0x18, 4}, {0xff, 0x7f, 0}, {0x5a, 0x5a, -1}, {0, 0, -1}};
    // 0x10 and 0x18 differ only in 0x08, the fifth bit from the top, hence 4. Equal bytes give -1.
    for (const auto& d : diffs) EXPECT_EQ(ku_gxBitDifferent(d.a, d.b), d.bit) << int(d.a) << " " << int(d.b);
}

TEST(KuPTree, FindsEveryKeyInAnyInsertionOrder)
{
    const std::vector<std::string> keys = distinctKeys();
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        Ledger ledger;
        auto* tree = new ku_PTree;
        std::vector<ByteRecord*> records(keys.size());
        for (size_t j = 0; j < keys.size(); ++j) {
            size_t i = reversed ? keys.size() - 1 - j : j;
            records[i] = new ByteRecord(keys[i], ledger);
            // An accepted record belongs to the tree, which deletes it in its destructor.
            ASSERT_EQ(tree->ku_aPTreeRecord(records[i]), 1) << "key #" << i;
        }
        EXPECT_EQ(tree->ku_sPTreeRecord(), static_cast<int>(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i) {
            // The probe is a separate object, so a match must come from the key's content and not
            // from its address.
            ByteKey probe(keys[i], true);
            EXPECT_EQ(tree->ku_findPTreeRecord(&probe), asRecord(records[i])) << "key #" << i;
        }
        using namespace std::string_literals;
        // "ab\0\0\0" is one zero byte longer than the longest such key in the tree, so only its
        // length sets it apart.
        for (const std::string& missing : {"abe"s, "ab\0\0\0"s, "c"s, "\x80\0\0"s, "\xff"s, "\0\0\0"s}) {
            ByteKey probe(missing, true);
            EXPECT_EQ(tree->ku_findPTreeRecord(&probe), nullptr) << missing.size() << " bytes";
        }
        // Deleted inside the loop while the ledger still exists, because the record destructors
        // write to it.
        delete tree;
    }
}

TEST(KuPTree, EqualKeysChainInInsertionOrder)
{
    using namespace std::string_literals;
    // Declared before the tree and so destroyed after it.
    Ledger ledger;
    ku_PTree tree;
    // Without the length tie-break "ab" and "ab\0" are one key, as for parameter keys.
    ByteRecord* chained[] = {new ByteRecord("ab", ledger, false), new ByteRecord("ab\0"s, ledger, false),
                             new ByteRecord("ab", ledger, false)};
    // Against the padded "ab", the third byte 0x63 meets 0 and first differs at bit 8 * 2 + 1 =
    // 17, so this key gets a place of its own.
    auto* other = new ByteRecord("abc", ledger, false);
    for (ByteRecord* r : chained) EXPECT_EQ(tree.ku_aPTreeRecord(r), 1);
    EXPECT_EQ(tree.ku_aPTreeRecord(other), 1);
    EXPECT_EQ(tree.ku_sPTreeRecord(), 4);

    // No record was added with these four bytes. They match through the zero padding, and the
    // lookup returns the head of the chain.
    ByteKey probe("ab\0\0"s, false);
    ku_PTreeRecord* found = tree.ku_findPTreeRecord(&probe);
    ASSERT_EQ(found, asRecord(chained[0]));
    EXPECT_EQ(chainLength(found), 3);
    ku_PTreeRecordLinked* r = chained[0];
    for (ByteRecord* expect : chained) {
        EXPECT_EQ(r, static_cast<ku_PTreeRecordLinked*>(expect));
        r = r->ku_nPTreeRecordRecord();
    }
    ByteKey probeOther("abc", false);
    EXPECT_EQ(chainLength(tree.ku_findPTreeRecord(&probeOther)), 1);
}

TEST(KuPTree, RefusedInsertionsChangeNothing)
{
    Ledger ledger;
    ku_PTree tree;
    EXPECT_EQ(tree.ku_aPTreeRecord(nullptr), 0);
    auto* first = new ByteRecord("key", ledger);
    auto* second = new ByteRecord("key", ledger);
    EXPECT_EQ(tree.ku_aPTreeRecord(first), 1);
    EXPECT_EQ(tree.ku_aPTreeRecord(second), 1);
    // Accepting a held record again would put it up for disposal twice.
    EXPECT_EQ(tree.ku_aPTreeRecord(first), 0);   // already held
    EXPECT_EQ(tree.ku_aPTreeRecord(second), 0);  // already held, chained
    auto* plain = new PlainRecord("plain", ledger);
    auto* plainTwin = new PlainRecord("plain", ledger);
    EXPECT_EQ(tree.ku_aPTreeRecord(plain), 1);
    // A refused record stays with the caller, which is why the test deletes plainTwin itself.
    EXPECT_EQ(tree.ku_aPTreeRecord(plainTwin), 0);  // equal key, cannot chain
    EXPECT_EQ(tree.ku_sPTreeRecord(), 3);
    ByteKey probe("key", true);
    EXPECT_EQ(chainLength(tree.ku_findPTreeRecord(&probe)), 2);
    delete plainTwin;
}

// Destroying the tree releases and deletes every record once, chained records and keys
// sharing a leaf included; a release that throws does not stop the others.
TEST(KuPTree, DestructionDisposesOfEveryRecordOnce)
{
    using namespace std::string_literals;
    // Id 2 is the third "x", so the failure comes from within a chain.
    for (int throwOn : {-1, 2}) {
        SCOPED_TRACE("throwing record " + std::to_string(throwOn));
        Ledger ledger;
        ledger.throwOn = throwOn;
        auto* tree = new ku_PTree;
        // Ids 0 to 6 are handed out in this order, and the plain record after the loop gets 7.
        for (const std::string& k : {"x"s, "x"s, "x"s, "y"s, ""s, "\0"s, "x\0"s})
            ASSERT_EQ(tree->ku_aPTreeRecord(new ByteRecord(k, ledger)), 1);
        tree->ku_aPTreeRecord(new PlainRecord("z", ledger));
        if (throwOn < 0) {
            delete tree;
        } else {
            expectQuietly();
            // The exception leaves the destructor itself. The tree is gone afterwards and must not
            // be deleted again.
            EXPECT_THROW(delete tree, PROTECTEXCEPTION);
        }
        for (size_t i = 0; i < ledger.released.size(); ++i) {
            EXPECT_EQ(ledger.released[i], 1) << "record " << i;
            EXPECT_EQ(ledger.deleted[i], 1) << "record " << i;
        }
        // The last id is left out because it belongs to the plain record, which never sets its
        // flag.
        for (size_t i = 0; i + 1 < ledger.released.size(); ++i) EXPECT_TRUE(ledger.releasedBeforeDelete[i]);
    }
}

TEST(KuPTree, ChainOperations)
{
    Ledger ledger;
    // These records live on the stack and are never given to a tree, which would delete them.
    ByteRecord a("a", ledger), b("b", ledger), c("c", ledger);
    b.ku_aPTreeRecordRecord(&c);
    a.ku_aPTreeRecordRecord(&b);  // b brings c along
    EXPECT_EQ(a.ku_nPTreeRecordRecord(), static_cast<ku_PTreeRecordLinked*>(&b));
    EXPECT_EQ(b.ku_nPTreeRecordRecord(), static_cast<ku_PTreeRecordLinked*>(&c));
    EXPECT_EQ(c.ku_nPTreeRecordRecord(), nullptr);
    expectQuietly();
    EXPECT_THROW(a.ku_aPTreeRecordRecord(nullptr), PROTECTEXCEPTION);
    expectQuietly();
    // c is already reachable from a through b, and linking it again is reported as an error.
    EXPECT_THROW(a.ku_aPTreeRecordRecord(&c), PROTECTEXCEPTION);
    // The implicit copy constructor takes over id_ and the ledger reference without calling add,
    // so the copy and a are both counted under id 0.
    ByteRecord copy(a);  // a copy starts outside any chain
    EXPECT_EQ(copy.ku_nPTreeRecordRecord(), nullptr);
}

}  // namespace
