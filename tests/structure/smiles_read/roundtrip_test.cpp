// Canonical SMILES over the shipped molecule set: the same text whatever the atom
// and bond order of the fragment, and the text reads back into the same molecule,
// which writes the same text again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dmSmiles.h"
#include "dmSmilesReader.h"
#include "fixture.h"
#include "smilesReadSupport.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuRand.h"

namespace {

// Appends a copy of src to dst: atoms in the order given by atomOrder, bonds in
// the order given by bondOrder, each bond's ends swapped where swapEnds says so.
void appendCopy(db_Frag* src, db_Frag* dst, const std::vector<int>& atomOrder, const std::vector<int>& bondOrder,
                const std::vector<bool>& swapEnds)
{
    std::vector<db_Atom*> copyOf(static_cast<size_t>(src->nodesSize()), nullptr);
    for (int i : atomOrder) {
        db_Atom* a = db_vNodeAtom(src->node(i));
        db_Atom* c = du_addAtom(dst, a->elem());
        du_copyAtomFields(a, c, 0);
        copyOf[static_cast<size_t>(i)] = c;
    }
    for (size_t k = 0; k < bondOrder.size(); ++k) {
        db_Bond* b = db_vEdgeBond(src->edge(bondOrder[k]));
        db_Atom* a1 = b->atom1();
        db_Atom* a2 = b->atom2();
        if (swapEnds[k]) std::swap(a1, a2);
        db_Atom* c1 = copyOf[static_cast<size_t>(a1->index())];
        db_Atom* c2 = copyOf[static_cast<size_t>(a2->index())];
        du_copyBondFields(b, a1, a2, du_addBond(dst, c1, c2), c1, c2);
    }
}

std::vector<int> identity(int n)
{
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i;
    return v;
}

// Every molecule of the text (text version of the reader) in one fragment; null
// when one of them does not read.
zt::FragPtr readAll(const std::string& smiles, short useExplicit)
{
    zt::FragPtr all(db_cFrag());
    ku_str text(smiles);
    short pos = 0;
    while (pos < static_cast<short>(smiles.size())) {
        int count = 0;
        zt::FragPtr part(dm_parseSmiles(text, &pos, dm_AddHAll, nullptr, nullptr, &count, useExplicit));
        if (!part) return zt::FragPtr();
        appendCopy(part.get(), all.get(), identity(part->nodesSize()), identity(part->edgesSize()),
                   std::vector<bool>(static_cast<size_t>(part->edgesSize()), false));
    }
    return all;
}

// A copy with atoms and bonds in a random order and bond ends swapped at random.
zt::FragPtr shuffledCopy(db_Frag* frag, ku_rand& rng)
{
    std::vector<int> atoms = identity(frag->nodesSize());
    std::vector<int> bonds = identity(frag->edgesSize());
    for (int i = static_cast<int>(atoms.size()) - 1; i > 0; --i) std::swap(atoms[i], atoms[rng.ku_randRange(0, i)]);
    for (int i = static_cast<int>(bonds.size()) - 1; i > 0; --i) std::swap(bonds[i], bonds[rng.ku_randRange(0, i)]);
    std::vector<bool> swaps(bonds.size());
    for (size_t k = 0; k < swaps.size(); ++k) swaps[k] = rng.ku_randRange(0, 1) == 1;
    zt::FragPtr copy(db_cFrag());
    appendCopy(frag, copy.get(), atoms, bonds, swaps);
    return copy;
}

std::string canonical(db_Frag* frag)
{
    ku_str smiles;
    dm_generateCanonSmiles(frag, smiles);
    return smiles.std();
}

// Elements with charges, and bond codes, as sorted lists: the molecule without
// its numbering.
std::pair<std::vector<int>, std::vector<int>> contents(db_Frag* frag)
{
    std::vector<int> atoms, bonds;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) atoms.push_back(a->elem()->atomicNumber() * 100 + a->charge());
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) bonds.push_back(b->code());
    std::sort(atoms.begin(), atoms.end());
    std::sort(bonds.begin(), bonds.end());
    return {atoms, bonds};
}

TEST(SmilesRoundTrip, ShippedSetReadsThroughBothVersions)
{
    const std::vector<srt::Molecule> set = srt::shippedSet();
    ASSERT_GE(set.size(), 200u);
    db_Header* header = db_fDBHeader();
    for (const srt::Molecule& m : set) {
        const int before = header->compoundsSize();
        if (dm_parseSmiles(m.smiles.c_str(), 1) != 1 || header->compoundsSize() != before + 1) {
            ADD_FAILURE() << m.name << " " << m.smiles << ": not read into one compound";
            continue;
        }
        db_Compound* compound = header->compound(before);
        EXPECT_EQ(compound->fragsSize(), 1 + static_cast<int>(std::count(m.smiles.begin(), m.smiles.end(), '.')))
            << m.name;
        du_deleteCompound(compound);
    }
}

TEST(SmilesRoundTrip, CanonicalInAnyOrderAndReadsBack)
{
    ku_rand rng(20240607);
    for (const srt::Molecule& m : srt::shippedSet()) {
        try {
            zt::FragPtr frag = readAll(m.smiles, 1);
            if (!frag) {
                ADD_FAILURE() << m.name << " " << m.smiles << ": does not read";
                continue;
            }
            const std::string text = canonical(frag.get());
            std::vector<std::string> others;
            for (int k = 0; k < 10; ++k) {
                zt::FragPtr copy = shuffledCopy(frag.get(), rng);
                const std::string t = canonical(copy.get());
                if (t != text) others.push_back(t);
            }
            EXPECT_TRUE(others.empty()) << m.name << " " << m.smiles << ": " << text << " but also " << others.front();

            // The writer's direction marks decide the stereo centres on reading back.
            zt::FragPtr back = readAll(text, 0);
            if (!back) {
                ADD_FAILURE() << m.name << ": the canonical text " << text << " does not read";
                continue;
            }
            EXPECT_EQ(contents(back.get()), contents(frag.get())) << m.name << ": " << text << " reads another molecule";
            EXPECT_EQ(canonical(back.get()), text) << m.name << " " << m.smiles;
        } catch (const PROTECTEXCEPTION& e) {
            ADD_FAILURE() << m.name << " " << m.smiles << ": " << e.what();
        }
    }
}

TEST(SmilesRoundTrip, CentresWithContradictoryMarksReadBackUnchanged)
{
    // The marks at the centre give two DOWN codes: its sense is unknown, written
    // "@?", and the text reads back into the same text.
    for (const char* text : {"F/[C@H](Cl)\\Br", "N/[C@H](S[C@@H](N1)C)\\N1C"}) {
        SCOPED_TRACE(text);
        zt::FragPtr frag = readAll(text, 0);
        ASSERT_TRUE(frag);
        const std::string canon = canonical(frag.get());
        EXPECT_NE(canon.find("@?"), std::string::npos) << canon;
        zt::FragPtr back = readAll(canon, 0);
        ASSERT_TRUE(back);
        EXPECT_EQ(canonical(back.get()), canon);
    }
}

// Texts that once wrote what the reader refuses or reads as another molecule:
// each is read (with the given hydrogen option), written, read back and written
// again; the molecule and the text stay the same.
TEST(SmilesRoundTrip, WriterTextsReadBackWhole)
{
    struct Case {
        const char* smiles;
        unsigned char flags;
        const char* text;
    };
    const Case cases[] = {
        // Bridging hydrogens keep both their bonds.
        {"B1[H]B[H]1", dm_AddHNo, "[B]1[H][B][H]1"},
        {"[BH2]1[H][BH2][H]1", dm_AddHExplicit, "[BH2]1[H][BH2][H]1"},
        {"C[H]C", dm_AddHNo, "[C][H][C]"},
        {"[H]1[H][H]1", dm_AddHNo, "[H]1[H][H]1"},
        {"[H][H]", dm_AddHAll, "[H][H]"},
        // Elements beyond seaborgium.
        {"[Bh]", dm_AddHAll, "[Bh]"},
        {"[Og]", dm_AddHAll, "[Og]"},
        {"[Cn+2]", dm_AddHAll, "[Cn+2]"},
        // An aromatic bond to an atom written in upper case stays aromatic.
        {"C:1ccn@1", dm_AddHAll, "C1:[n@?]cc1"},
        {"C:1ccn@1", dm_AddHNo, "[C]1:[n@?][c][c]1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smiles);
        srt::Read first = srt::read(c.smiles, c.flags | dm_StereoNoBitch);
        ASSERT_TRUE(first.frag);
        const std::string text = canonical(first.frag.get());
        EXPECT_EQ(text, c.text);
        srt::Read back = srt::read(text, c.flags | dm_StereoNoBitch);
        ASSERT_TRUE(back.frag) << text << " does not read";
        EXPECT_EQ(contents(back.frag.get()), contents(first.frag.get())) << text;
        EXPECT_EQ(canonical(back.frag.get()), text);
    }
}

}  // namespace
