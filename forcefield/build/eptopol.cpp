// Topology building: the factories that turn a data-model fragment into a force-field
// model, one sub-fragment per molecule, with its parameter context, atom nodes, bonded
// terms parameterised from the parameter search, the non-bonded pair list, the
// torsion-space tree and the model flags; and the sub-conformation operations.
#include <algorithm>
#include <cmath>

#include "dmCumulene.h"
#include "dmElemProps.h"
#include "dmIdealGeom.h"
#include "dmRingBonds.h"
#include "ep.h"
#include "epPoling.h"
#include "eptopolImpl.h"
#include "pa.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuVar.h"

namespace {

// Walks a fragment's atoms and bonds and creates a node or term for what a selection bit covers.
// The factories choose the selection, cut-offs and options, then go through ep_cFragForDBFrag and
// ep_caFragSubFrag to buildSubFrag, which runs the steps in a fixed order. Atoms come first
// because terms find their nodes by database atom; bonds precede angles and angles precede
// torsions because later terms hold pointers to the vectors and normals of earlier ones.
// Sub-conformations are added afterwards and sit in up to two position-indexed lists, which
// deletion must keep free of gaps.
constexpr double pi = 3.14159265358979323846;

// A null atom counts as unselected, so the other end of a bond can be passed without a check.
inline bool hasBit(db_Atom* a, db_UBit bit) { return a && a->isBitSet(bit); }

// Position of the term's list of that kind, created on first use.
// The cached normal of the angle (end1, centre, end2) as (end1 - centre) x (end2 - centre),
// which sets the angle's wantNormal flag.
const double* angleNormal(ep_Atom* end1, ep_Atom* centre, ep_Atom* end2)
{
    ep_Angle* angle = ep_findCentredAngle(end1, centre, end2);
    EP_ASSERT(angle);
    angle->flags |= 1u;
    // ep_canonicalizeNode3 may have swapped the ends when the angle was stored. Swapping them
    // flips the sign of the cross product, so the buffer is chosen by the caller's order, not the
    // stored one.
    return angle->LeftNode == end1 ? angle->normal : angle->negNormal;
}


// Creates a node for each selected atom, in fragment order. An unselected atom gets no node, but
// it leaves a mark in the sub-fragment's flags and is counted on its selected neighbours.
void buildAtoms(ep_SubFrag* s, db_Frag* frag, db_UBit atoms)
{
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        if (!hasBit(a, atoms)) {
            s->flags |= 4u;
            continue;
        }
        // Counts the neighbours left out of the model, so that the parameter atom still learns of
        // them. A methyl carbon whose three hydrogens are unselected passes 3.
        int folded = 0;
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b))
            if (!hasBit(db_oOtherAtomBond(b, a), atoms)) ++folded;
        ep_Atom* node = ep_cAtom();
        // The next free position, read before the insertion moves it. Coordinates lie in triples,
        // so the atom at position 5 starts at coordinate 15.
        const int index = s->Atom.end();
        ep_aiSubFragAtom(s, index, node);
        ep_aNodeDBNode(node, a);
        ep_aSubFragNodeHash(s, a, node, nullptr);
        ep_aAtomPAAtom(node, pa_cAtom(s->PAParam, a, folded));
        node->crdIndex = 3 * index;
    }
}

// Adds a term for each bond with both ends selected. The vector c is scratch space shared with the
// angle steps; the values needed are taken from it before the next search.
void buildBonds(ep_SubFrag* s, db_Frag* frag, db_UBit atoms, ku_VecT<double>& c)
{
    ep_Term* list = nullptr;
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
        db_Atom* a1 = b->atom1();
        db_Atom* a2 = b->atom2();
        if (!hasBit(a1, atoms) || !hasBit(a2, atoms)) continue;
        ep_Atom* e1 = epi::atomOf(s, a1);
        ep_Atom* e2 = epi::atomOf(s, a2);
        double ref = 0.0;
        int n = 0;
        pa_searchBondParams(s->PAParam, a1, e1->PAAtom, s->PAParam, a2, e2->PAAtom, ref, n, c);
        // The list is fetched on the first accepted bond, so this step asks for none when no bond
        // qualifies.
        if (!list) list = ep_gcSubFragKindTerm(s, ep_BondKind);
        ep_Bond* bond = ep_cBond();
        ep_appendTermIntCrd(list, bond);
        ep_Node* left = e1;
        ep_Node* right = e2;
        // The search above saw the atoms in bond order; from here on the canonical order holds,
        // and bondVec compares against LeftNode to recover a direction.
        ep_canonicalizeNode2(left, right);
        ep_aBondLeftNode(bond, left);
        ep_aBondRightNode(bond, right);
        ep_registerAtomBond(left->vAtom(), right->vAtom(), bond, nullptr);
        ep_parameterizeBond(bond, ref, n, c);
    }
}

// Adds an angle for each pair of selected neighbours of the centre. The bonds from the centre to
// both ends must exist already, since bondVec asserts on a missing one.
void buildAngles(ep_SubFrag* s, db_Atom* centre, db_UBit atoms, ku_VecT<double>& c)
{
    ep_Atom* eb = epi::atomOf(s, centre);
    for (db_Bond* b1 = centre->firstBond(); b1; b1 = centre->nextBond(b1)) {
        db_Atom* a = db_oOtherAtomBond(b1, centre);
        if (!hasBit(a, atoms)) continue;
        // Starting after b1 visits each unordered pair once: four selected neighbours give six
        // angles.
        for (db_Bond* b2 = centre->nextBond(b1); b2; b2 = centre->nextBond(b2)) {
            db_Atom* cc = db_oOtherAtomBond(b2, centre);
            if (!hasBit(cc, atoms)) continue;
            ep_Atom* ea = epi::atomOf(s, a);
            ep_Atom* ec = epi::atomOf(s, cc);
            double ref = 0.0;
            int n = 0;
            pa_searchAngleParams(s->PAParam, a, ea->PAAtom, s->PAParam, centre, eb->PAAtom, s->PAParam, cc,
                                 ec->PAAtom, ref, n, c);
            ep_Angle* angle = ep_cAngle();
            ep_appendTermIntCrd(ep_gcSubFragKindTerm(s, ep_AngleKind), angle);
            ep_Node* left = ea;
            ep_Node* right = ec;
            ep_canonicalizeNode3(left, eb, right);
            ep_aAngleLeftNode(angle, left);
            ep_aAngleCenterNode(angle, eb);
            ep_aAngleRightNode(angle, right);
            ep_registerAngle(left->vAtom(), eb, right->vAtom(), angle);
            // Taken after the ends were put in canonical order, so that the vectors match the left
            // and right nodes. Both point away from the centre.
            angle->leftVec = epi::bondVec(eb, left->vAtom());
            angle->rightVec = epi::bondVec(eb, right->vAtom());
            ep_parameterizeAngle(angle, ref, n, c);
            // Must follow ep_parameterizeAngle, because the 1-3 term is computed from this angle's
            // refValue and forceConst.
            if (s->CentralFF) ep_addCentralFFAngleBond(s, s->CentralFF, angle, ea, eb, ec);
        }
    }
}

// The modelled neighbours of the centre in bond order, when there are exactly `want`
// of them and no bond follows the last one; else an empty answer.
bool collectNeighbours(db_Atom* centre, db_UBit atoms, int want, db_Atom** out)
{
    int count = 0;
    for (db_Bond* b = centre->firstBond(); b; b = centre->nextBond(b)) {
        // Tested before the selection bit, so a bond after the last wanted neighbour gives false
        // even if it leads to an unselected atom; an unselected neighbour met earlier is merely
        // skipped. The test also keeps writes inside the caller's array of `want` entries.
        if (count == want) return false;
        db_Atom* other = db_oOtherAtomBond(b, centre);
        if (hasBit(other, atoms)) out[count++] = other;
    }
    return count == want;
}

// Adds the out-of-plane term of a centre with three modelled neighbours. Its angles must be built
// first, because the plane normal is borrowed from one of them.
void buildOopl(ep_SubFrag* s, db_Atom* centre, db_UBit atoms, ku_VecT<double>& c)
{
    db_Atom* nb[3];
    if (!collectNeighbours(centre, atoms, 3, nb)) return;
    ep_Atom* ec = epi::atomOf(s, centre);
    ep_Atom* en[3] = {epi::atomOf(s, nb[0]), epi::atomOf(s, nb[1]), epi::atomOf(s, nb[2])};
    double ref = 0.0;
    int n = 0;
    pa_searchOoplParams(s->PAParam, centre, ec->PAAtom, s->PAParam, nb[0], en[0]->PAAtom, s->PAParam, nb[1],
                        en[1]->PAAtom, s->PAParam, nb[2], en[2]->PAAtom, ref, n, c);
    ep_Oopl* o = ep_cOopl();
    ep_appendTermIntCrd(ep_gcSubFragKindTerm(s, ep_OoplKind), o);
    // Puts the lower database index of the two outer entries first. This comes after the search,
    // which sees the neighbours in bond order, and before the nodes and vectors are set, so that
    // they agree with each other.
    if (ep_gNodeDBIndex(en[0]) > ep_gNodeDBIndex(en[2])) std::swap(en[0], en[2]);
    ep_aOoplCenterNode(o, ec);
    ep_aOoplNode0(o, en[0]);
    ep_aOoplNode1(o, en[1]);
    ep_aOoplNode2(o, en[2]);
    o->vec0 = epi::bondVec(ec, en[0]);
    o->vec1 = epi::bondVec(ec, en[1]);
    o->vec2 = epi::bondVec(ec, en[2]);
    // The plane runs through the centre and neighbours 1 and 2; the order of these two arguments
    // fixes the sign of the normal.
    o->planeNormal = angleNormal(en[1], ec, en[2]);
    ep_parameterizeOopl(o, ref, n, c);
}

// Adds one bend term across a centre with two modelled neighbours and does nothing for other
// counts. It needs the two bonds but no ep_Angle.
void buildLinBend(ep_SubFrag* s, db_Atom* centre, db_UBit atoms, ku_VecT<double>& c)
{
    db_Atom* nb[2];
    if (!collectNeighbours(centre, atoms, 2, nb)) return;
    ep_Atom* eb = epi::atomOf(s, centre);
    ep_Atom* ea = epi::atomOf(s, nb[0]);
    ep_Atom* ec = epi::atomOf(s, nb[1]);
    double ref = 0.0;
    int n = 0;
    // The search takes the centre second.
    pa_searchLinBendParams(s->PAParam, nb[0], ea->PAAtom, s->PAParam, centre, eb->PAAtom, s->PAParam, nb[1],
                           ec->PAAtom, ref, n, c);
    ep_LinBend* lb = ep_cLinBend();
    ep_appendTermIntCrd(ep_gcSubFragKindTerm(s, ep_LinBendKind), lb);
    ep_Node* left = ea;
    ep_Node* right = ec;
    ep_canonicalizeNode3(left, eb, right);
    ep_aLinBendCenterNode(lb, eb);
    ep_aLinBendLeftNode(lb, left);
    ep_aLinBendRightNode(lb, right);
    lb->leftVec = epi::bondVec(eb, left->vAtom());
    lb->rightVec = epi::bondVec(eb, right->vAtom());
    ep_parameterizeLinBend(lb, ref, n, c);
}

void buildAngleTerms(ep_SubFrag* s, db_Frag* frag, db_UBit atoms, ku_VecT<double>& c)
{
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        if (!hasBit(a, atoms)) continue;
        switch (dm_calcCrudeAtomSymmetry(a)) {
        case dm_SymD3h:
            // The order matters: buildOopl asks for the normal of an angle at this centre, and the
            // lookup asserts if the angle is missing.
            buildAngles(s, a, atoms, c);
            buildOopl(s, a, atoms, c);
            break;
        case dm_SymOh:
            buildLinBend(s, a, atoms, c);
            buildAngles(s, a, atoms, c);
            break;
        case dm_SymClv:
        case dm_SymDlh:
            // No ep_Angle is created here, so angleNormal would assert for such a centre. A
            // torsion therefore must not use it as an inner atom.
            buildLinBend(s, a, atoms, c);
            break;
        default:
            buildAngles(s, a, atoms, c);
            break;
        }
    }
}

// Adds a torsion for each bond whose two ends are selected, not linear, and have at least one
// further selected neighbour. The dihedrals themselves come from epi::addTorsionDihedrals.
void buildTorsions(ep_SubFrag* s, db_Frag* frag, db_UBit atoms)
{
    std::vector<db_Atom*> outerB, outerC;
    for (db_Bond* bond = frag->firstBond(); bond; bond = frag->nextBond(bond)) {
        db_Atom* b = bond->atom1();
        db_Atom* c = bond->atom2();
        if (!hasBit(b, atoms) || dm_tAtomIsLinear(b) || !hasBit(c, atoms) || dm_tAtomIsLinear(c)) continue;
        epi::outerAtoms(b, c, atoms, outerB);
        if (outerB.empty()) continue;
        epi::outerAtoms(c, b, atoms, outerC);
        if (outerC.empty()) continue;
        // An atom bonded to both ends closes a three-membered ring, and a dihedral from it to
        // itself would have no meaning. In cyclopropane the third carbon appears in both lists, so
        // the whole torsion is skipped, including the pairs made by the hydrogens.
        bool threeRing = false;
        for (db_Atom* x : outerB)
            threeRing = threeRing || std::find(outerC.begin(), outerC.end(), x) != outerC.end();
        if (threeRing) continue;
        ep_Torsion* t = ep_cTorsion();
        ep_appendTermIntCrd(ep_gcSubFragKindTerm(s, ep_TorsionKind), t);
        epi::addTorsionDihedrals(s, t, b, c, outerB, outerC);
        if (bond->code() == 200) {
            // The torsion is marked 0 only if both ends have unknown chirality. One end without
            // that state is enough to mark it 1 and to switch on the check for the whole
            // sub-fragment.
            if (db_tAtomUnknownChirality(b) && db_tAtomUnknownChirality(c)) {
                ep_rTorsionPeptide(t, 0);
            } else {
                ep_rTorsionPeptide(t, 1);
                ep_rSubFragPeptideCheck(s, 1);
            }
        }
    }
}

// Torsions across cumulenes, whose inner atoms are linear and get no torsion of
// their own: one per chain, between its end atoms, with a dihedral for every pair of
// the ends' outer atoms. A period-2 term keeps the ends' planes at right angles for
// an even count of double bonds (allene) and in one plane for an odd count
// (butatriene); its constant is the library's own torsion constant of the end's
// double bond, as for any double bond of the ideal geometry.
void buildCumuleneTorsions(ep_SubFrag* s, db_Frag* frag, db_UBit atoms)
{
    std::vector<db_Atom*> chain, outerB, outerE;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        for (db_Bond* bond = a->firstBond(); bond; bond = a->nextBond(bond)) {
            const int doubles = dm_cumuleneChain(a, bond, chain);
            // A chain can be met from either end. Dropping the walk that starts at the higher
            // index leaves one torsion per chain.
            if (doubles < 2 || chain.back()->index() < a->index()) continue;
            if (!std::all_of(chain.begin(), chain.end(), [&](db_Atom* x) { return hasBit(x, atoms); })) continue;
            db_Atom* b = chain.front();
            db_Atom* e = chain.back();
            epi::outerAtoms(b, chain[1], atoms, outerB);
            epi::outerAtoms(e, chain[chain.size() - 2], atoms, outerE);
            const size_t nDihed = outerB.size() * outerE.size();
            // Without outer atoms at both ends there is nothing to twist. The upper limit matters
            // because k indexes the term's normals below, one pair per dihedral.
            if (nDihed == 0 || nDihed > static_cast<size_t>(ep_CumuleneTorsion::maxDiheds)) continue;
            ep_CumuleneTorsion* t = new ep_CumuleneTorsion();
            ep_rTorsionCumulene(t, 1);
            ep_appendTermIntCrd(ep_gcSubFragKindTerm(s, ep_TorsionKind), t);
            ep_Atom* eb = epi::atomOf(s, b);
            ep_Atom* ee = epi::atomOf(s, e);
            ep_aTorsionLeftNode(t, eb);
            ep_aTorsionRightNode(t, ee);
            // One vector per link, all running from b towards e; an allene chain of three atoms
            // gives two.
            for (size_t k = 0; k + 1 < chain.size(); ++k)
                t->chainVec.push_back(epi::bondVec(epi::atomOf(s, chain[k]), epi::atomOf(s, chain[k + 1])));
            // The end atoms share no bond whose vector could be borrowed, so the central vector is
            // the term's own axis buffer.
            t->centralVec = t->axis;
            // Index i of the coefficients means period i + 1, so the zero first and the constant
            // second give a pure period-2 term.
            ku_VecT<double> c;
            c.append(0.0);
            c.append(dm_getDihedralConst(b, chain[1]));
            const double phase = doubles % 2 == 0 ? 0.5 * pi : 0.0;
            int k = 0;
            for (db_Atom* x : outerB)
                for (db_Atom* y : outerE) {
                    ep_Atom* ex = epi::atomOf(s, x);
                    ep_Atom* ey = epi::atomOf(s, y);
                    ep_Dihed* d = ep_cDihed();
                    ep_aiTorsionDihed(t, t->Dihed.end(), d);
                    ep_aDihedToLeftNode(d, ex);
                    ep_aDihedToRightNode(d, ey);
                    d->leftBondVec = epi::bondVec(eb, ex);
                    d->rightBondVec = epi::bondVec(ee, ey);
                    d->leftNormal = t->normals[k][0];
                    d->rightNormal = t->normals[k][1];
                    ++k;
                    // Passing the number of dihedrals divides the constant among them, so the
                    // total does not grow with the number of outer atoms.
                    ep_parameterizeDihed(d, 2, c, phase, static_cast<double>(nDihed));
                }
        }
}

// A fresh bit on every atom of the fragment, freed when it goes out of scope.
class AllAtoms {
public:
    explicit AllAtoms(db_Frag* frag)
    {
        // With a null fragment no bit is set, and the factory called next is left to assert.
        if (frag) frag->setAtomBits(bit_.get(), true);
    }
    db_UBit get() const { return bit_.get(); }

private:
    db_ScopedUBit bit_;
};

double dmSetting(const char* key) { return ku_varGetFloat(ku_varGet(key)); }

}  // namespace

// ---- shared with the tree builder ----------------------------------------------------------

namespace epi {

// Returns the first atom node hashed under the database atom, passing over nodes of other kinds.
// The answer is null for an atom outside the model; the builders test the selection bit beforehand
// and use the result unchecked.
ep_Atom* atomOf(ep_SubFrag* s, db_Atom* a)
{
    for (ep_Node* n = s->nodeHash.find(a); n; n = n->hashNext)
        if (ep_Atom* atom = n->vAtom()) return atom;
    return nullptr;
}

// Lists the selected neighbours of b except `other`, heaviest first. The stable sort keeps bond
// order among equal elements: H, O, H, C becomes O, C, H, H. The first dihedral of a torsion thus
// joins the heaviest outer atoms.
void outerAtoms(db_Atom* b, db_Atom* other, db_UBit atoms, std::vector<db_Atom*>& out)
{
    out.clear();
    for (db_Bond* bond = b->firstBond(); bond; bond = b->nextBond(bond)) {
        db_Atom* x = db_oOtherAtomBond(bond, b);
        if (x != other && hasBit(x, atoms)) out.push_back(x);
    }
    std::stable_sort(out.begin(), out.end(), [](db_Atom* p, db_Atom* q) {
        return p->elem()->atomicNumber() > q->elem()->atomicNumber();
    });
}

// Returns the bond's own buffer for the direction asked, not a copy. Terms keep this pointer, so
// the bond must outlive them.
const double* bondVec(ep_Atom* from, ep_Atom* to)
{
    ep_Bond* bond = ep_findBond(from, to);
    EP_ASSERT(bond);
    return bond->LeftNode == from ? bond->fwdVec : bond->bwdVec;
}

// Adds the dihedral a-b-c-d to the torsion. The three bonds and the angles at b and c must exist,
// as their vectors and normals are looked up with assertions.
void addDihedral(ep_SubFrag* s, ep_Torsion* t, db_Atom* a, db_Atom* b, db_Atom* c, db_Atom* d, double nDihed)
{
    ep_Atom* ea = atomOf(s, a);
    ep_Atom* eb = atomOf(s, b);
    ep_Atom* ec = atomOf(s, c);
    ep_Atom* ed = atomOf(s, d);
    ep_Dihed* dihed = ep_cDihed();
    ep_aiTorsionDihed(t, t->Dihed.end(), dihed);
    ep_aDihedToLeftNode(dihed, ea);
    ep_aDihedToRightNode(dihed, ed);
    dihed->leftBondVec = bondVec(eb, ea);
    dihed->rightBondVec = bondVec(ec, ed);
    // With these argument orders the two normals point the same way when a and d are cis. Swapping
    // the ends in just one call would reverse that.
    dihed->leftNormal = angleNormal(ea, eb, ec);
    dihed->rightNormal = angleNormal(eb, ec, ed);
    int n = 0;
    double phase = 0.0;
    ku_VecT<double> coef;
    pa_searchDihedParams(s->PAParam, a, ea->PAAtom, s->PAParam, b, eb->PAAtom, s->PAParam, c, ec->PAAtom,
                         s->PAParam, d, ed->PAAtom, n, coef, phase);
    ep_parameterizeDihed(dihed, n, coef, phase, nDihed);
    // Must follow ep_parameterizeDihed, because the 1-4 term takes its sector count from the
    // periods stored there.
    if (s->CentralFF) ep_addCentralFFTorBond(s, s->CentralFF, dihed, ea, eb, ec, ed);
}

// Joins each outer atom of b with each outer atom of c. A bond with three outer atoms on both
// sides, as in ethane, gets nine dihedrals, and each carries a ninth of its constant.
void addTorsionDihedrals(ep_SubFrag* s, ep_Torsion* t, db_Atom* b, db_Atom* c, const std::vector<db_Atom*>& outerB,
                         const std::vector<db_Atom*>& outerC)
{
    ep_Atom* eb = atomOf(s, b);
    ep_Atom* ec = atomOf(s, c);
    ep_aTorsionLeftNode(t, eb);
    ep_aTorsionRightNode(t, ec);
    t->centralVec = bondVec(eb, ec);
    const double nDihed = static_cast<double>(outerB.size() * outerC.size());
    for (db_Atom* a : outerB)
        for (db_Atom* d : outerC) addDihedral(s, t, a, b, c, d, nDihed);
}

}  // namespace epi

// ---- parameters ----------------------------------------------------------------------------

namespace {

// The force-constant coefficient c[1]; fewer than two coefficients is a programming
// error, a shorter vector "bounds violation".
double secondCoefficient(int n, const ku_VecT<double>& c)
{
    EP_ASSERT(n >= 2);
    return c[1];
}

}  // namespace

// Rescales library values to those the terms use: a reference of 153 becomes 1.53, and a second
// coefficient of 50 becomes 500. Callers with a length already in model units must multiply it by
// 100 first.
void ep_parameterizeBond(ep_Bond* bond, double reference, int n, ku_VecT<double>& c)
{
    EP_ASSERT(bond);
    bond->forceConst = secondCoefficient(n, c) * 10.0;
    bond->refValue = reference / 100.0;
}

// The constant is divided by 1000, while the reference is kept as it is. It must be in radians,
// since the central force field passes refValue straight to the cosine.
void ep_parameterizeAngle(ep_Angle* angle, double reference, int n, ku_VecT<double>& c)
{
    EP_ASSERT(angle);
    angle->forceConst = secondCoefficient(n, c) / 1000.0;
    angle->refValue = reference;
}

void ep_parameterizeOopl(ep_Oopl* oopl, double reference, int n, ku_VecT<double>& c)
{
    EP_ASSERT(oopl);
    oopl->forceConst = secondCoefficient(n, c) / 1000.0;
    oopl->refValue = reference;
}

void ep_parameterizeLinBend(ep_LinBend* linBend, double reference, int n, ku_VecT<double>& c)
{
    EP_ASSERT(linBend);
    linBend->forceConst = secondCoefficient(n, c) / 1000.0;
    linBend->refValue = reference;
}

// Keeps the non-zero coefficients as pairs of constant and period, where index i stands for period
// i + 1. With coefficients 0, 0, 9000 and nDihed 9, one component remains, with constant 1 and
// period 3. If all are zero, no arrays are created and the dihedral has no components.
void ep_parameterizeDihed(ep_Dihed* dihed, int n, ku_VecT<double>& c, double phase, double nDihed)
{
    EP_ASSERT(dihed);
    // Reading through a const reference keeps the non-const operator[], through which callers fill
    // vectors, out of these loops.
    const ku_VecT<double>& cc = c;
    int nonZero = 0;
    for (int i = 0; i < n; ++i)
        if (cc[i] != 0.0) ++nonZero;
    if (nonZero > 0) {
        dihed->FConst.create(nonZero, "ep_cDihedFConst");
        dihed->Period.create(nonZero, "ep_cDihedPeriod");
    }
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const double v = cc[i] / nDihed / 1000.0;
        if (v == 0.0) continue;
        dihed->FConst.at(k) = v;
        dihed->Period.at(k) = i + 1;
        ++k;
    }
    dihed->scale = nDihed;
    dihed->phase = phase;
    // Phases within 0.001 of 0 or pi get exact values, so no rounding residue such as sin(pi)
    // stays in the sine. Others, such as the pi / 2 of an allene, use the computed cosine and
    // sine.
    if (std::fabs(phase) <= 0.001) {
        dihed->cosPhase = 1.0;
        dihed->sinPhase = 0.0;
    } else if (std::fabs(phase - pi) <= 0.001) {
        dihed->cosPhase = -1.0;
        dihed->sinPhase = 0.0;
    } else {
        dihed->cosPhase = std::cos(phase);
        dihed->sinPhase = std::sin(phase);
    }
}

// ---- building ------------------------------------------------------------------------------

namespace {

// Everything of a sub-fragment below its links to the frag and the fragment.
void buildSubFrag(ep_SubFrag* s, db_Frag* dbFrag, db_UBit atoms, double cutOff, double cutOff2, double radiusFactor,
                  double radiusFactor2, short tree, short centralFF)
{
    // The parameter context's ring set and the tree read the bonds' in-ring bytes.
    dm_markFragBondsInCycles(dbFrag);
    ep_aSubFragPAParam(s, pa_createParam(dbFrag));
    // Attached before any term is built, because buildAngles and addDihedral test s->CentralFF to
    // decide whether to add the distance terms.
    if (centralFF) {
        ep_CentralFF* cff = ep_cCentralFF();
        ep_aSubFragCentralFF(s, cff);
        ep_rCentralFFActive(cff, 1);
    }
    s->Atom.create(0, dbFrag->nodesSize() > 0 ? dbFrag->nodesSize() - 1 : 10, "ep_cSubFragAtom");
    buildAtoms(s, dbFrag, atoms);
    ku_VecT<double> c;
    buildBonds(s, dbFrag, atoms, c);
    buildAngleTerms(s, dbFrag, atoms, c);
    buildTorsions(s, dbFrag, atoms);
    buildCumuleneTorsions(s, dbFrag, atoms);
    if (tree) ep_caSubFragRootRotTorsion(s, dbFrag, atoms);
    // Stored before the pair list is built, since ep_buildSubFragVDWPairs receives the limits
    // through the sub-fragment alone.
    s->vdwCutOff = cutOff;
    s->hbCutOff = cutOff2;
    s->vdwRadiusFactor = radiusFactor;
    s->hbRadiusFactor = radiusFactor2;
    ep_buildSubFragVDWPairs(s, dbFrag, atoms);
    // Both flags are worked out from the finished sub-fragment, so they stay at the end.
    ep_rSubFragTorsionSpaceUseful(s, ep_tSubFragTorsionSpaceUseful(s));
    ep_rSubFragFlexibleRing(s, ep_tSubFragFlexibleRings(s));
}

}  // namespace

// Links the new sub-fragment into the frag, its hash and the database watch first, and fills it
// afterwards. It can be called again on the same frag to model a further fragment, as
// ep_cFragForFlexibleFit does.
ep_SubFrag* ep_caFragSubFrag(ep_Frag* frag, db_Frag* dbFrag, db_UBit atoms, double cutOff, double cutOff2,
                             double radiusFactor, double radiusFactor2, short tree, short centralFF)
{
    EP_ASSERT(frag && dbFrag);
    ep_SubFrag* s = ep_cSubFrag();
    ep_aiFragSubFrag(frag, frag->SubFrag.end(), s);
    ep_aSubFragDBFrag(s, dbFrag);
    ep_aFragSubFragHash(frag, dbFrag, s, nullptr);
    ep_watchSubFragDBFrag(s);
    try {
        buildSubFrag(s, dbFrag, atoms, cutOff, cutOff2, radiusFactor, radiusFactor2, tree, centralFF);
    } catch (...) {
        // A build that stops (a refused parameter file, a bad structure) leaves
        // the frag as it was: the half-built sub-fragment goes.
        ep_purgeSubFrag(s);
        throw;
    }
    return s;
}

ep_Frag* ep_cFragForDBFrag(db_Frag* frag, db_UBit atoms, double cutOff, double cutOff2, double radiusFactor,
                           double radiusFactor2, short tree, short centralFF)
{
    EP_ASSERT(frag);
    // A fragment without bonds yields null instead of an empty model, so callers must be ready for
    // it.
    if (!frag->firstBond()) return nullptr;
    // The guard holds the frag until release hands it to the caller, so an exception during the
    // build does not leak it.
    ep_FragGuard f(ep_cFrag());
    f.get()->TermEnergy.create(ep_TermKinds, "ep_cFragTermEnergy");
    f.get()->NBTermEnergy.create(ep_NBTermKinds, "ep_cFragNBTermEnergy");
    ep_caFragSubFrag(f.get(), frag, atoms, cutOff, cutOff2, radiusFactor, radiusFactor2, tree, centralFF);
    return f.release();
}
// ---- factories -----------------------------------------------------------------------------

ep_Frag* ep_cFragForMinimizeMovie(db_Frag* frag)
{
    // The selection bit is given back on return, so the finished model must not rely on it. The
    // last two arguments below ask for the torsion tree and no central force field.
    AllAtoms all(frag);
    return ep_cFragForDBFrag(frag, all.get(), 4.0, 4.0, 1.0, 1.0, 1, 0);
}

ep_Frag* ep_cFragForMinimizeMovieSphere(db_Frag* frag) { return ep_cFragForMinimizeMovie(frag); }

// The model of conformational analysis: the pole of poling attached to the
// sub-fragment, then the tree torsions about multiple and amide bonds held rigid.
ep_Frag* ep_cFragForBestAnalysis(db_Frag* frag, db_UBit atoms)
{
    ep_FragGuard f(ep_cFragForDBFrag(frag, atoms, 7.0, 7.0, 1.0, 1.0, 1, 0));
    // Null here means that the fragment has no bonds; the pole needs a built sub-fragment.
    if (!f.get()) return nullptr;
    ep_SubFrag* s = f.get()->SubFrag.at(f.get()->SubFrag.lower);
    ep_aSubFragPole(s, ep_buildSubFragPole(frag, atoms, f.get()));
    ep_rigidifySubFragRotTorsions(s, 1);
    return f.release();
}

ep_Frag* ep_cFragForBestAnalysis(db_Frag* frag)
{
    AllAtoms all(frag);
    return ep_cFragForBestAnalysis(frag, all.get());
}

// The same model as for ep_cFragForBestAnalysis, but without the pole and without holding tree
// torsions rigid.
ep_Frag* ep_cFragForFastAnalysis(db_Frag* frag, db_UBit atoms)
{
    return ep_cFragForDBFrag(frag, atoms, 7.0, 7.0, 1.0, 1.0, 1, 0);
}

ep_Frag* ep_cFragForFastAnalysis(db_Frag* frag)
{
    AllAtoms all(frag);
    return ep_cFragForFastAnalysis(frag, all.get());
}

// Puts both fragments into one frag as separate sub-fragments. If the first has no bonds the
// result is null and the second is not built; a null second gives a model of the first alone.
ep_Frag* ep_cFragForFlexibleFit(db_Frag* first, db_Frag* second)
{
    ep_FragGuard f;
    {
        AllAtoms all(first);
        f.reset(ep_cFragForDBFrag(first, all.get(), 4.0, 4.0, 1.0, 1.0, 1, 0));
    }
    if (f.get() && second) {
        AllAtoms all(second);
        ep_caFragSubFrag(f.get(), second, all.get(), 4.0, 4.0, 1.0, 1.0, 1, 0);
    }
    return f.release();
}

// Shares the 7.0 cut-offs of the analysis models but builds no torsion tree.
ep_Frag* ep_cFragForSinglePointEnergy(db_Frag* frag)
{
    AllAtoms all(frag);
    return ep_cFragForDBFrag(frag, all.get(), 7.0, 7.0, 1.0, 1.0, 0, 0);
}

// Decides by the atom that carries the hydrogen: a bond code of 200 or more there keeps it at
// once, otherwise the atom needs at least four bonds and exactly one hydrogen. The CH hydrogen of
// isobutane is kept, those of its methyl groups are not. A hydrogen without bonds is dropped.
short ep_tHydrogenKeptForCornerFlap(db_Atom* hydrogen)
{
    EP_ASSERT(hydrogen);
    db_Bond* first = hydrogen->firstBond();
    if (!first) return 0;
    db_Atom* x = db_oOtherAtomBond(first, hydrogen);
    if (!x) return 0;
    int bonds = 0, hydrogens = 0;
    for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) {
        if (b->code() / 100 > 1) return 1;
        ++bonds;
        if (du_tAtomIsHydrogen(db_oOtherAtomBond(b, x))) ++hydrogens;
    }
    return bonds >= 4 && hydrogens == 1 ? 1 : 0;
}

ep_Frag* ep_cFragForDMCornerFlap(db_Frag* frag)
{
    EP_ASSERT(frag);
    const double cutOff = dmSetting("forceField.dm.nonBondCutOff") / 100.0;
    const double factor = dmSetting("forceField.dm.nonBondRadiusFactor");
    AllAtoms all(frag);
    // Clearing the bit takes the hydrogen out of the model; buildAtoms then counts it as folded
    // into its neighbour.
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        if (du_tAtomIsHydrogen(a) && !ep_tHydrogenKeptForCornerFlap(a)) a->setBit(all.get(), false);
    return ep_cFragForDBFrag(frag, all.get(), cutOff, cutOff, factor, factor, 0, 0);
}

// Drops all hydrogens, unlike the corner-flap model, and builds the torsion tree.
ep_Frag* ep_cFragForDMBondRotation(db_Frag* frag)
{
    EP_ASSERT(frag);
    const double cutOff = dmSetting("forceField.dm.nonBondCutOff") / 100.0;
    const double factor = dmSetting("forceField.dm.nonBondRadiusFactor");
    AllAtoms all(frag);
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        if (du_tAtomIsHydrogen(a)) a->setBit(all.get(), false);
    return ep_cFragForDBFrag(frag, all.get(), cutOff, cutOff, factor, factor, 1, 0);
}

// ---- sub-conformations ---------------------------------------------------------------------

ep_SubConf* ep_caSubFragSubConf(ep_SubFrag* subFrag)
{
    EP_ASSERT(subFrag);
    ep_SubConf* c = ep_cSubConf();
    ep_aiSubFragSubConf(subFrag, subFrag->SubConf.end(), c);
    c->TermEnergy.create(ep_TermKinds, "ep_cSubConfTermEnergy");
    c->NBTermEnergy.create(ep_NBTermKinds, "ep_cSubConfNBTermEnergy");
    return c;
}

namespace {

// Copies element by element, so the two vectors share no storage. A source that was not created
// leaves the target untouched.
void copyVec(ep_Vec<double>& to, const ep_Vec<double>& from, const char* tag)
{
    if (!from.exists()) return;
    to.create(from.dim, tag);
    for (int i = 0; i < from.dim; ++i) to.elements[i] = from.elements[i];
}


}  // namespace

// The source must not be tied to a geometry. The copy gets its own vectors and joins the given
// sub-fragment, but it is not made active.
ep_SubConf* ep_caSubFragSubConf(ep_SubFrag* subFrag, ep_SubConf* source)
{
    EP_ASSERT(subFrag && source && !source->DBGeom);
    ep_SubConf* c = ep_caSubFragSubConf(subFrag);
    c->energy = source->energy;
    c->energySum = source->energySum;
    c->minPoleDist = source->minPoleDist;
    c->meanPoleDist = source->meanPoleDist;
    c->crdOffset = source->crdOffset;
    c->torOffset = source->torOffset;
    copyVec(c->AtomCrd, source->AtomCrd, "ep_cSubConfAtomCrd");
    copyVec(c->PoleDist, source->PoleDist, "ep_cSubConfPoleDist");
    copyVec(c->PoleGradFactor, source->PoleGradFactor, "ep_cSubConfPoleGradFactor");
    copyVec(c->TermEnergy, source->TermEnergy, "ep_cSubConfTermEnergy");
    copyVec(c->NBTermEnergy, source->NBTermEnergy, "ep_cSubConfNBTermEnergy");
    return c;
}

void ep_activateFragSubConf(ep_Frag* frag, ep_SubConf* c)
{
    // The last condition refuses a sub-conformation that is already active, since it stores just
    // one active position.
    EP_ASSERT(frag && c && c->subFrag && !c->frag);
    ep_activateFragSubConf(frag, c->subFrag, frag->ActiveSubConf.end(), c);
}

// Unlinks the sub-conformation from its geometry and from both lists, closes the gaps, then frees
// it. The pointer is invalid afterwards.
void ep_dkSubFragSubConf(ep_SubFrag* subFrag, ep_SubConf* c)
{
    EP_ASSERT(subFrag && c && c->subFrag == subFrag);
    ep_dSubConfDBGeom(c, c->DBGeom);
    {
        ep_Index<ep_SubConf>& list = subFrag->SubConf;
        // The end and the position are read before the removal changes them. Later members move
        // down by one: deleting B from A, B, C takes C out of position 2 and puts it back at 1.
        const int end = list.end();
        const int i = c->subFragPos;
        ep_diSubFragSubConf(subFrag, i, c);
        for (int j = i + 1; j < end; ++j) {
            ep_SubConf* m = list.at(j);
            ep_diSubFragSubConf(subFrag, j, m);
            ep_aiSubFragSubConf(subFrag, j - 1, m);
        }
    }
    // Being active is optional. The frag's list is independent of the one above and has its own
    // positions, so the same shift is repeated there.
    if (ep_Frag* frag = c->frag) {
        ep_Index<ep_SubConf>& list = frag->ActiveSubConf;
        const int end = list.end();
        const int i = c->activePos;
        ep_diFragActiveSubConf(frag, i, c);
        for (int j = i + 1; j < end; ++j) {
            ep_SubConf* m = list.at(j);
            ep_diFragActiveSubConf(frag, j, m);
            ep_aiFragActiveSubConf(frag, j - 1, m);
        }
    }
    // Has to come before the purge, while c still exists.
    ep_clearSubConfPoleMemory(c);
    ep_purgeSubConf(c);
}
