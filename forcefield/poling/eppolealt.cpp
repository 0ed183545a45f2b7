// Poling routines the analysis itself does not use: two other choices of pole
// distances (every non-rigid pair, or every feature paired with the features'
// centroid), a feature collector of polar and end atoms, and measures over a
// sub-fragment's conformers (mean pole distance, good-conformer RMS, the test of a
// pole memory against a distance, the order by smallest pole distance).
#include <cfloat>

#include "dmElemProps.h"
#include "ep.h"
#include "epPoling.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuSort.h"

namespace {

// Passed to du_addMarker as the type of the marker that stands for the features' centroid in the
// pole's point fragment.
constexpr int markerType = 6;
constexpr double smallestGoodConfRms = 0.75;
constexpr double largestGoodConfRms = 1.4;

// Appends a new entry at the end of the pole's distance list, so entries already there keep their
// positions. The two nodes are linked after the entry is in the list.
void addPoleDist(ep_Pole* pole, ep_Node* a, ep_Node* b)
{
    ep_PoleDist* d = ep_cPoleDist();
    ep_aiPolePoleDist(pole, pole->PoleDist.end(), d);
    ep_aPoleDistNode0(d, a);
    ep_aPoleDistNode1(d, b);
}

bool polarElement(db_Atom* a)
{
    return dm_tAtomIsThisElem(a, db_ElemN) || dm_tAtomIsThisElem(a, db_ElemO) ||
           dm_tAtomIsThisElem(a, db_ElemP) || dm_tAtomIsThisElem(a, db_ElemS);
}

// Counts non-hydrogen neighbours and wants exactly one: a methyl carbon in ethane qualifies, a
// mid-chain carbon has two and a lone atom has none, so both fail.
bool endHeavyAtom(db_Atom* a)
{
    if (du_tAtomIsHydrogen(a)) return false;
    int heavy = 0;
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b))
        if (!du_tAtomIsHydrogen(db_oOtherAtomBond(b, a))) ++heavy;
    return heavy == 1;
}

// Larger smallest pole distance first.
int byDecreasingMinPoleDist(const void* a, const void* b)
{
    // The sorted elements are themselves pointers to conformers, hence the extra dereference.
    const double x = (*static_cast<ep_SubConf* const*>(a))->minPoleDist;
    const double y = (*static_cast<ep_SubConf* const*>(b))->minPoleDist;
    return x < y ? 1 : (x > y ? -1 : 0);
}

}  // namespace

// Leaves count and nodes as they are. Four features give at most six pairs, less those that are
// rigid, whose distance cannot tell conformers apart.
void ep_chooseAllPoleDists(ep_Frag* model, ep_Pole* pole, int& count, ku_VecT<ep_Node*>& nodes)
{
    EP_ASSERT(model && pole && count >= 2);
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (!ep_tPoleNodePairRigid(nodes[i], nodes[j])) addPoleDist(pole, nodes[i], nodes[j]);
}

void ep_chooseCentroidPoleDists(ep_Frag* model, ep_Pole* pole, int& count, ku_VecT<ep_Node*>& nodes)
{
    EP_ASSERT(model && pole && count >= 1);
    db_Frag* points = ep_fPoleProjPntFrag(pole);
    EP_ASSERT(points);
    ku_VecT<db_Node*> members(count);
    for (int i = 0; i < count; ++i) {
        EP_ASSERT(nodes[i] && nodes[i]->DBNode);
        members.append(nodes[i]->DBNode);
    }
    // The marker made in the pole's point fragment serves as the data-model node behind the
    // centroid.
    ep_Node* centroid = ep_addCentroid(model, du_addMarker(points, markerType), members, count);
    if (centroid) {
        // Distances are made before the centroid joins the array, so it is never paired with
        // itself. Three features give three distances, after which count is 4 and the centroid
        // sits at index 3.
        for (int i = 0; i < count; ++i) addPoleDist(pole, nodes[i], centroid);
        nodes[count++] = centroid;
    }
    // Runs even when no centroid could be made; the pole then gets the plain features as nodes and
    // no distances from here.
    for (int i = 0; i < count; ++i) ep_aiPolePoleNode(pole, i, nodes[i]);
}

// Appends to nodes from count on, polar atoms in the first pass and end atoms in the second. A
// hydroxyl oxygen fits both tests but is taken once, because the first pass sets its done bit.
void ep_addPolarAndEndAtomPoleFeatures(db_Frag* frag, db_UBit atoms, ep_Frag* model, db_UBit done, int& count,
                                       ku_VecT<ep_Node*>& nodes)
{
    EP_ASSERT(frag && model);
    for (int pass = 0; pass < 2; ++pass)
        for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
            if (!a->isBitSet(atoms) || a->isBitSet(done)) continue;
            if (pass == 0 ? !polarElement(a) : !endHeavyAtom(a)) continue;
            // Set before the lookup, so an atom without a node in the model is also marked as
            // dealt with.
            a->setBit(done, true);
            ep_SubFrag* s = nullptr;
            ep_Atom* node = nullptr;
            if (ep_Node* n = ep_findFragDBNodeAtom(model, a, s, node)) nodes[count++] = n;
        }
}

// Stops at the first remembered conformer nearer than dist. One at exactly dist does not count as
// nearer, and an empty memory gives 1.
short ep_tSubConfPoleMemoryNotCloser(ep_SubFrag* subFrag, ep_SubConf* subConf, double dist)
{
    EP_ASSERT(subFrag && subConf);
    for (int k = subConf->PoleSubConf.lower, end = subConf->PoleSubConf.end(); k < end; ++k)
        if (ep_computeSubConfSubConfPoleDist(subFrag, subConf, subConf->PoleSubConf.at(k)) < dist) return 0;
    return 1;
}

// Averages over unordered pairs, so four conformers give six terms. Fewer than two conformers have
// no pair and yield 0.
double ep_computeSubFragMeanPoleDist(ep_SubFrag* subFrag)
{
    EP_ASSERT(subFrag);
    const int lo = subFrag->SubConf.lower, end = subFrag->SubConf.end();
    double sum = 0.0;
    int pairs = 0;
    for (int i = lo; i < end; ++i)
        for (int j = i + 1; j < end; ++j) {
            sum += ep_computeSubConfSubConfPoleDist(subFrag, subFrag->SubConf.at(i), subFrag->SubConf.at(j));
            ++pairs;
        }
    return pairs ? sum / pairs : 0.0;
}

// Scales the pole's minRmsGoodConf by the mean pole distance and clamps the product to 0.75 to
// 1.4: 0.5 times 2.0 stays 1.0, while 0.5 times 4.0 becomes 1.4. Without conformer pairs the
// product is 0 and the lower bound is returned.
double ep_computeSubFragGoodConfRMS(ep_SubFrag* subFrag)
{
    EP_ASSERT(subFrag && subFrag->Pole);
    const double rms = subFrag->Pole->minRmsGoodConf * ep_computeSubFragMeanPoleDist(subFrag);
    if (rms < smallestGoodConfRms) return smallestGoodConfRms;
    return rms > largestGoodConfRms ? largestGoodConfRms : rms;
}

void ep_sortSubFragSubConfsByMinPoleDist(ep_SubFrag* subFrag)
{
    EP_ASSERT(subFrag);
    ep_Index<ep_SubConf>& list = subFrag->SubConf;
    if (!subFrag->Pole || list.count < 2) return;
    // Sorts the pointer slots in place, which leaves each conformer's stored position stale until
    // the next loop rewrites it from its new slot.
    ku_sort(&list.slot(list.lower), list.count, sizeof(ep_SubConf*), byDecreasingMinPoleDist);
    for (int i = list.lower, end = list.end(); i < end; ++i) list.at(i)->subFragPos = i;
}
