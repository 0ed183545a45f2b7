// The parameter header: member families, record arrays, purging.
#include <gtest/gtest.h>

#include "paHeader.h"
#include "paInternal.h"
#include "paTestSupport.h"
#include "zym/kernel/kuPTree.h"

namespace {

using patest::HeaderPtr;
using patest::stopText;

TEST(PaHeader, NewHeaderIsEmpty)
{
    pa_Header* h = pa_cHeader();
    EXPECT_EQ(pa_sHeaderAtom(h), 0);
    EXPECT_EQ(pa_slHeaderAtom(h), 0);
    // An empty family has its upper bound one below its lower bound, 0 and -1, so a loop from
    // lower to upper runs no times.
    EXPECT_EQ(pa_suHeaderAtom(h), -1);
    EXPECT_EQ(h->paramTree, nullptr);
    EXPECT_EQ(h->matchTree, nullptr);
    EXPECT_TRUE(h->name.empty());
    EXPECT_EQ(h->vdwCutOff, 0.0);
    EXPECT_EQ(pa_gb1HeaderBondIntCrd(h), nullptr);
    // The kill takes the pointer by reference and nulls it. It goes through here because nothing
    // has been attached yet.
    pa_kHeader(h);
    EXPECT_EQ(h, nullptr);
}

TEST(PaHeader, FamiliesGrowAndAssertMisuse)
{
    HeaderPtr h(pa_cHeader());
    pa_Atom* t = pa_cAtom();
    pa_aiHeaderAtom(h.get(), 40, t);
    EXPECT_EQ(pa_slHeaderAtom(h.get()), 0);
    EXPECT_EQ(pa_suHeaderAtom(h.get()), 51);  // grown by 11 past the index
    EXPECT_EQ(pa_iHeaderAtom(h.get(), 40), t);
    EXPECT_EQ(pa_iHeaderAtom(h.get(), 39), nullptr);
    // Growth makes 40 + 11 = 51 the last slot. Index 39 is inside the range but unfilled, so it
    // gives null, while 52 is the first index outside and stops.
    EXPECT_NE(stopText([&] { pa_iHeaderAtom(h.get(), 52); }), "");
    EXPECT_NE(stopText([&] { pa_aiHeaderAtom(h.get(), 40, t); }), "");   // occupied
    EXPECT_NE(stopText([&] { pa_diHeaderAtom(h.get(), 41, t); }), "");   // not there
    EXPECT_NE(stopText([&] { pa_kHeaderAtom(h.get()); }), "");          // not empty
    // ref() hands over the holder's own pointer, so a kill that wrongly succeeded would null it,
    // which the next assertion would notice.
    EXPECT_NE(stopText([&] { pa_kHeader(h.ref()); }), "");              // not empty
    ASSERT_NE(h.get(), nullptr);

    pa_IntCrd* r0 = pa_cIntCrd();
    pa_IntCrd* r1 = pa_cIntCrd();
    pa_aiHeaderDihedIntCrd(h.get(), 0, r0);
    pa_aiHeaderDihedIntCrd(h.get(), 1, r1);
    pa_IntCrd** first = pa_gb1HeaderDihedIntCrd(h.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], r0);
    EXPECT_EQ(first[1], r1);
    EXPECT_EQ(pa_sHeaderDihedIntCrd(h.get()), 2);
    // Removing a record does not free it. The array can be killed once both slots are empty, and
    // the records are then killed by hand.
    pa_diHeaderDihedIntCrd(h.get(), 0, r0);
    pa_diHeaderDihedIntCrd(h.get(), 1, r1);
    pa_kHeaderDihedIntCrd(h.get());
    pa_kIntCrd(r0);
    pa_kIntCrd(r1);
}

TEST(PaHeader, NullHeaderOfARecordArray)
{
    EXPECT_EQ(stopText([] { pa_gb1HeaderVdwIntCrd(nullptr); }), "pa: nil paHeader passed!");
    EXPECT_EQ(stopText([] { pa_gb1HeaderBondIntCrd(nullptr); }), "pa: nil paHeader passed!");
}

TEST(PaHeader, PurgeDisposesOfEverythingOnce)
{
    pa_Header* h = pa_cHeader();
    pa_aHeaderParamPTree(h, new ku_PTree());
    pa_aHeaderMatchParamPTree(h, new ku_PTree());
    pa_aiHeaderRefCode(h, 0, pa_cRefCode("a code"));
    pa_Atom* t = pa_cAtom();
    pa_aiHeaderAtom(h, 3, t);
    pa_IntCrd* rec = pa_cIntCrd();
    pa_aiIntCrdAtom(rec, 0, t);
    pa_cIntCrdParamData(rec, 2);
    rec->key[0] = 0x70;
    rec->keyLength = 5;
    // The record is now reachable from the tree and, after the next step, from the van der Waals
    // array too; its atom hangs on both record and header. The purge must still free each of them
    // once.
    ASSERT_EQ(h->paramTree->ku_aPTreeRecord(rec), 1);
    pa_aiHeaderVdwIntCrd(h, 0, rec);
    EXPECT_EQ(pa_iHeaderRefCode(h, 0)->text, ku_str("a code"));
    pa_purgeHeader(h);  // leaks or double frees show under the sanitizers
    EXPECT_EQ(h, nullptr);
    pa_purgeHeader(h);  // nothing to do
}

TEST(PaHeader, PurgingTheProcessHeaderTwiceIsHarmless)
{
    // The process header is shared by all tests in this program, so each user must find it null
    // and leave it null.
    ASSERT_EQ(pai_processHeader(), nullptr);
    pa_Header* h = pa_cHeader();
    pa_aHeaderParamPTree(h, new ku_PTree());
    pai_processHeader() = h;
    pa_purgePAHeader();
    EXPECT_EQ(pai_processHeader(), nullptr);
    pa_purgePAHeader();
    EXPECT_EQ(pai_processHeader(), nullptr);
}

}  // namespace
