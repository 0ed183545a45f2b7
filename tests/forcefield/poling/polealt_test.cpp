// Poling routines beyond those of the analysis: the all-pairs and centroid choices
// of pole distances, the polar and end-atom feature collector, and the measures over
// a sub-fragment's conformers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ep.h"
#include "epPoling.h"
#include "../epTestSupport.h"
#include "smiles.h"
#include "zym/du/du.h"

namespace {

using ept::ModelPtr;

const unsigned char quietH = static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch);

using Pairs = std::set<std::pair<ep_Node*, ep_Node*>>;

// Ordering the two ends by address makes a pair compare equal whichever end is Node0, so sets
// taken from two different choices can be matched. Repeated pairs would merge into one entry,
// which is why the count below is taken from PoleDist.count and not from the size of the set.
Pairs pairsOf(ep_Pole* p)
{
    Pairs out;
    for (int i = p->PoleDist.lower; i < p->PoleDist.end(); ++i) {
        ep_PoleDist* d = p->PoleDist.at(i);
        out.insert(d->Node0 < d->Node1 ? std::make_pair(d->Node0, d->Node1) : std::make_pair(d->Node1, d->Node0));
    }
    return out;
}

// Takes the pole's features and pole distances off it; answers the features in order.
ku_VecT<ep_Node*> strip(ep_Pole* p)
{
    ku_VecT<ep_Node*> nodes;
    for (int i = p->PoleNode.lower; i <= p->PoleNode.upper; ++i)
        if (ep_Node* n = p->PoleNode.get(i)) {
            // Appending before the node is taken off keeps slot order in the answer. The node
            // itself is not purged, so callers can go on using the pointer.
            nodes.append(n);
            ep_diPolePoleNode(p, i, n);
        }
    for (int i = p->PoleDist.lower; i <= p->PoleDist.upper; ++i)
        if (ep_PoleDist* d = p->PoleDist.get(i)) {
            // A distance is unlinked first and purged after, so the pole keeps no pointer to freed
            // memory. Any ep_PoleDist pointer fetched before this call is dead afterwards.
            ep_diPolePoleDist(p, i, d);
            ep_purgePoleDist(d);
        }
    return nodes;
}

TEST(PoleChoices, AllPairsKeepsEveryNonRigidPair)
{
    // Benzene: six ring atoms, every pair rigid. The chain: the random choice's
    // pairs are among all non-rigid pairs.
    const char* cases[] = {"c1ccccc1", "OCCCCCCCCN"};
    for (const char* smiles : cases) {
        zt::FragPtr f = zt::smiles(smiles, quietH);
        ModelPtr m(ep_cFragForBestAnalysis(f.get()));
        ep_Pole* p = m.sub()->Pole;
        // The drawn pairs must be read before strip, which purges the distances. The set holds
        // node pointers alone, and those stay valid.
        const Pairs drawn = pairsOf(p);
        ku_VecT<ep_Node*> nodes = strip(p);
        int count = nodes.size();
        ep_chooseAllPoleDists(m.get(), p, count, nodes);
        const Pairs all = pairsOf(p);
        int nonRigid = 0;
        // An independent count over each unordered pair once. For benzene that is 15 pairs, all
        // rigid, hence 0.
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j) nonRigid += ep_tPoleNodePairRigid(nodes[i], nodes[j]) ? 0 : 1;
        EXPECT_EQ(p->PoleDist.count, nonRigid) << smiles;
        for (const auto& pair : drawn) EXPECT_TRUE(all.count(pair)) << smiles;
        if (std::string(smiles) == "c1ccccc1") {
            EXPECT_EQ(p->PoleDist.count, 0);
        }
        // Gives the stripped features back to the pole at their places 0 to count - 1, so the
        // model is whole again when ModelPtr releases it.
        for (int i = 0; i < count; ++i) ep_aiPolePoleNode(p, i, nodes[i]);
    }
}

TEST(PoleChoices, CentroidIsPairedWithEveryFeature)
{
    zt::FragPtr f = zt::smiles("c1ccccc1", quietH);
    ModelPtr m(ep_cFragForBestAnalysis(f.get()));
    ep_Pole* p = m.sub()->Pole;
    ku_VecT<ep_Node*> nodes = strip(p);
    ASSERT_EQ(nodes.size(), 6);
    int count = 6;
    // Both count and nodes are changed by the call: count goes from 6 to 7 and the new centroid
    // node is appended as nodes[6]. Unlike the all-pairs choice above, no features have to be put
    // back here, since PoleNode holds all 7 afterwards.
    ep_chooseCentroidPoleDists(m.get(), p, count, nodes);
    ASSERT_EQ(count, 7);
    ep_Node* centroid = nodes[6];
    ASSERT_TRUE(centroid->vDerivedAtom());
    EXPECT_EQ(centroid->vDerivedAtom()->kind, 0);
    EXPECT_EQ(p->PoleNode.count, 7);
    EXPECT_EQ(centroid->polePos, p->PoleNode.lower + 6);
    ASSERT_EQ(p->PoleDist.count, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p->PoleDist.at(p->PoleDist.lower + i)->Node0, nodes[i]);
        EXPECT_EQ(p->PoleDist.at(p->PoleDist.lower + i)->Node1, centroid);
    }
}

TEST(PoleFeatures, PolarAtomsThenEndAtoms)
{
    struct Case {
        const char* smiles;
        std::vector<int> atoms;  // indices of the atoms whose nodes are appended
        int preset;              // an atom that already carries the done bit, or -1
    };
    // Ethanol: O, then the methyl carbon. Ethanolamine: O and N, no end carbon.
    // Isobutane: the three methyls. Methanethiol with S already done: the carbon.
    const Case cases[] = {
        {"CCO", {2, 0}, -1}, {"OCCN", {0, 3}, -1}, {"CC(C)C", {0, 2, 3}, -1}, {"CS", {0}, 1}};
    for (const Case& c : cases) {
        zt::FragPtr f = zt::smiles(c.smiles, quietH);
        ModelPtr m(ep_cFragForBestAnalysis(f.get()));
        // One bit marks the atoms to consider, here the whole molecule, and the other marks atoms
        // already dealt with. With done cleared everywhere, the preset atom is the one thing that
        // narrows the result: in "CS" it takes out the sulfur and leaves carbon 0.
        db_ScopedUBit done, atoms;
        f->setAtomBits(done.get(), false);
        f->setAtomBits(atoms.get(), true);
        if (c.preset >= 0) db_vNodeAtom(f->node(c.preset))->setBit(done.get(), true);
        ku_VecT<ep_Node*> nodes;
        int count = 0;
        ep_addPolarAndEndAtomPoleFeatures(f.get(), atoms.get(), m.get(), done.get(), count, nodes);
        ASSERT_EQ(count, static_cast<int>(c.atoms.size())) << c.smiles;
        for (int i = 0; i < count; ++i) EXPECT_EQ(nodes[i]->DBNode, f->node(c.atoms[i])) << c.smiles << " " << i;
    }
}

// Three conformers of a chain whose pole distances all read 0, 1 and 3.
struct Measured {
    // Declaration order matters: the model is built from f and s is read from the model.
    // Destruction runs the other way, so the model goes before its molecule.
    zt::FragPtr f = zt::smiles("OCCCCCCCCN", quietH);
    ModelPtr m{ep_cFragForBestAnalysis(f.get())};
    ep_SubFrag* s = m.sub();
    ep_SubConf* add(double value)
    {
        ep_SubConf* c = ep_caSubFragSubConf(s);
        ep_growSubConfPoleArrays(s->Pole, c);
        // With every entry equal, the RMS difference between two conformers is simply the
        // difference of their values, whatever the number of pole distances.
        for (int j = 0; j < s->Pole->PoleDist.count; ++j) c->PoleDist.at(j) = value;
        return c;
    }
};

TEST(PoleMeasures, MeanPoleDistanceAndGoodConformerRms)
{
    Measured x;
    EXPECT_EQ(ep_computeSubFragMeanPoleDist(x.s), 0.0);
    x.add(0.0);
    EXPECT_EQ(ep_computeSubFragMeanPoleDist(x.s), 0.0);
    x.add(1.0);
    x.add(3.0);
    // Pairs 1, 3 and 2 apart.
    EXPECT_DOUBLE_EQ(ep_computeSubFragMeanPoleDist(x.s), 2.0);
    struct Case {
        double setting, rms;
    };
    const Case cases[] = {{0.1, 0.75}, {0.5, 1.0}, {1.0, 1.4}};
    for (const Case& c : cases) {
        x.s->Pole->minRmsGoodConf = c.setting;
        EXPECT_DOUBLE_EQ(ep_computeSubFragGoodConfRMS(x.s), c.rms) << c.setting;
    }
}

TEST(PoleMeasures, MemoryNotCloserThanADistance)
{
    Measured x;
    ep_SubConf* c = x.add(0.0);
    // An empty memory holds nothing that could be closer, so even a limit of 5.0 passes.
    EXPECT_EQ(ep_tSubConfPoleMemoryNotCloser(x.s, c, 5.0), 1);
    ep_aiSubConfPoleSubConf(c, c->PoleSubConf.end(), x.add(1.0));
    ep_aiSubConfPoleSubConf(c, c->PoleSubConf.end(), x.add(3.0));
    // The nearest remembered conformer is exactly 1.0 away. Equality counts as not closer, while
    // 1.5 fails.
    EXPECT_EQ(ep_tSubConfPoleMemoryNotCloser(x.s, c, 1.0), 1);
    EXPECT_EQ(ep_tSubConfPoleMemoryNotCloser(x.s, c, 1.5), 0);
    ep_clearSubConfPoleMemory(c);
}

TEST(PoleMeasures, OrderByDecreasingSmallestPoleDistance)
{
    Measured x;
    const double mins[] = {0.2, 0.9, 0.5, 0.9};
    std::vector<ep_SubConf*> confs;
    for (double v : mins) {
        confs.push_back(x.add(0.0));
        // The sort has to work from this stored field, because the pole distances themselves are
        // all 0.0 and give no order.
        confs.back()->minPoleDist = v;
    }
    ep_sortSubFragSubConfsByMinPoleDist(x.s);
    const int lo = x.s->SubConf.lower;
    const double expected[] = {0.9, 0.9, 0.5, 0.2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(x.s->SubConf.at(lo + i)->minPoleDist, expected[i]);
        EXPECT_EQ(x.s->SubConf.at(lo + i)->subFragPos, lo + i);
    }
    // The order of the two 0.9 conformers is left open; 0.5 has a single possible place, so
    // identity can be checked there.
    EXPECT_EQ(x.s->SubConf.at(lo + 2), confs[2]);
}

}  // namespace
