// Conversion of fragments into SMD molecules: indices, coordinates, bond lists and
// van der Waals parameters of small molecules checked by hand, and the refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dmRingBonds.h"
#include "dmSMD.h"
#include "fixture.h"
#include "messages.h"
#include "pa.h"
#include "stops.h"
#include "zym/du/du.h"

namespace {

using SMDPtr = std::unique_ptr<SMDFrag>;

std::vector<int> bondList(const SMDAtom* a)
{
    return std::vector<int>(a->bondIndices, a->bondIndices + a->bondsFilled);
}

// Radius and well depth as the parameter search gives them for the atom.
void expectedVdw(db_Frag* frag, db_Atom* atom, double& radius, double& depth)
{
    pa_Param* p = pa_createParam(frag);
    pa_Atom* t = pa_cAtom(p, atom, 0);
    pa_searchVdwParams(p, atom, t, radius, depth);
    pa_purgeAtom(t);
    pa_purgeParam(p);
}

TEST(ConvFrag2SMD, Water)
{
    zt::FragPtr f = zt::makeFrag("O H H", "0-1 0-2", "0,0,0; 96,0,0; -24,93,0");
    SMDPtr smd(convFrag2SMDFrag(f.get()));
    ASSERT_TRUE(smd);
    EXPECT_EQ(smd->name(), "NoName");
    ASSERT_EQ(smd->atomCount(), 3);
    ASSERT_EQ(smd->bondCount(), 2);

    const int z[] = {8, 1, 1};
    const double xy[3][2] = {{0.0, 0.0}, {0.96, 0.0}, {-0.24, 0.93}};
    for (int i = 0; i < 3; ++i) {
        const SMDAtom* a = smd->atom(i);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->index, i);
        EXPECT_EQ(a->atomicNumber, z[i]);
        EXPECT_DOUBLE_EQ(a->x, xy[i][0]);
        EXPECT_DOUBLE_EQ(a->y, xy[i][1]);
        EXPECT_DOUBLE_EQ(a->z, 0.0);
        EXPECT_EQ(a->charge, 0.0);
        EXPECT_EQ(a->owner, smd.get());
        double radius = 0.0, depth = 0.0;
        expectedVdw(f.get(), f.atom(i), radius, depth);
        EXPECT_EQ(a->vdwRadius, radius) << i;
        EXPECT_EQ(a->vdwWellDepth, depth) << i;
    }
    // Oxygen and hydrogen have records of their own in the shipped file.
    EXPECT_NE(smd->atom(0)->vdwRadius, 185.5);
    EXPECT_NE(smd->atom(1)->vdwRadius, smd->atom(0)->vdwRadius);

    EXPECT_EQ(bondList(smd->atom(0)), (std::vector<int>{0, 1}));
    EXPECT_EQ(bondList(smd->atom(1)), (std::vector<int>{0}));
    EXPECT_EQ(bondList(smd->atom(2)), (std::vector<int>{1}));
    for (int i = 0; i < 2; ++i) {
        const SMDBond* b = smd->bond(i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->atom1, 0);
        EXPECT_EQ(b->atom2, i + 1);
        EXPECT_EQ(b->code, 100);
        EXPECT_EQ(b->index, i);
        EXPECT_EQ(b->owner, smd.get());
    }
}

TEST(ConvFrag2SMD, EthanolCountsCoordinatesAndBondLists)
{
    zt::FragPtr f = zt::ethanol(true);
    SMDPtr smd(convFrag2SMDFrag(f.get()));
    ASSERT_TRUE(smd);
    ASSERT_EQ(smd->atomCount(), 9);
    ASSERT_EQ(smd->bondCount(), 8);
    for (int i = 0; i < 9; ++i) {
        const SMDAtom* a = smd->atom(i);
        const ku_Point* p = db_f2ConfNodePoint(f.geom(), f.atom(i));
        EXPECT_EQ(a->atomicNumber, i < 2 ? 6 : i == 2 ? 8 : 1);
        EXPECT_DOUBLE_EQ(a->x, p->x / 100.0);
        EXPECT_DOUBLE_EQ(a->y, p->y / 100.0);
        EXPECT_DOUBLE_EQ(a->z, p->z / 100.0);
        EXPECT_EQ(a->expectedBondCount, du_sAtomBond(f.atom(i)));
        EXPECT_EQ(a->bondsFilled, a->expectedBondCount);
    }
    // Bonds 0-1, 1-2, then 0-3, 0-4, 0-5, 1-6, 1-7, 2-8.
    EXPECT_EQ(bondList(smd->atom(0)), (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(bondList(smd->atom(1)), (std::vector<int>{0, 1, 5, 6}));
    EXPECT_EQ(bondList(smd->atom(2)), (std::vector<int>{1, 7}));
    EXPECT_EQ(bondList(smd->atom(8)), (std::vector<int>{7}));
    // The C-O distance of the geometry, 143 pm, is 1.43 angstrom.
    const SMDAtom* c = smd->atom(1);
    const SMDAtom* o = smd->atom(2);
    const double dx = c->x - o->x, dy = c->y - o->y, dz = c->z - o->z;
    EXPECT_NEAR(dx * dx + dy * dy + dz * dz, 1.43 * 1.43, 1e-6);
}

TEST(ConvFrag2SMD, ChargeAndAromaticCodeAreHandedOn)
{
    zt::FragPtr hydroxide = zt::makeFrag("O- H", "0-1", "0,0,0; 96,0,0");
    SMDPtr smd(convFrag2SMDFrag(hydroxide.get()));
    ASSERT_TRUE(smd);
    EXPECT_EQ(smd->atom(0)->charge, -1.0);
    EXPECT_EQ(smd->atom(1)->charge, 0.0);

    zt::FragPtr benzene = zt::benzene(true, true);
    SMDPtr ring(convFrag2SMDFrag(benzene.get()));
    ASSERT_TRUE(ring);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ring->bond(i)->code, 150) << i;
    EXPECT_EQ(ring->bond(6)->code, 100);
}

TEST(ConvFrag2SMD, NodesThatAreNotAllAtomsAreRefused)
{
    // A marker before the atoms (node index and atom counter part) or after them (an
    // atom slot would stay empty): nothing is built and the fragment is not touched,
    // so the Kekule ring keeps its codes although its ring bonds are marked.
    for (const int at : {0, 6}) {
        zt::FragPtr f = zt::makeFrag("C C C C C C", "0-1:200 1-2 2-3:200 3-4 4-5:200 5-0",
                                     "139,0,0; 70,120,0; -70,120,0; -139,0,0; -70,-120,0; 70,-120,0");
        dm_markFragBondsInCycles(f.get());
        f->addNode(new db_Marker(6), at);
        zt::MessageRecorder messages;
        EXPECT_EQ(convFrag2SMDFrag(f.get()), nullptr) << at;
        EXPECT_EQ(messages.values("SMDNodeNotAtom"), (std::vector<std::string>{std::to_string(at + 1)}));
        EXPECT_EQ(f.bond(0)->code(), 200);
        EXPECT_EQ(f.bond(1)->code(), 100);
    }
}

TEST(ConvFrag2SMD, FragmentWithoutGeometryIsRefused)
{
    zt::FragPtr f = zt::makeFrag("O H H", "0-1 0-2");
    f->setName("water");
    zt::MessageRecorder messages;
    EXPECT_EQ(convFrag2SMDFrag(f.get()), nullptr);
    EXPECT_EQ(messages.values("SMDNoGeometry"), (std::vector<std::string>{"water"}));
}

TEST(ConvFrag2SMD, NullFragmentIsAnAssertion)
{
    EXPECT_EQ(zt::stopText([] { convFrag2SMDFrag(nullptr); }), "convFrag2SMDFrag: Null Frag passed\n");
}

}  // namespace
