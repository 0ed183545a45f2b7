// Conversion of a fragment into a query (see dmFragQuery.h).
#include <string>

#include "dmElemProps.h"
#include "dmFragQuery.h"
#include "dmiFragCopy.h"
#include "zym/db/db.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace {

// Writes v to count consecutive attribute bits, the form in which a range of values such as
// valences or charges is stored.
void setBlock(db_QAtom* q, int start, int count, short v)
{
    for (int k = 0; k < count; ++k) db_riQAtomAttributeBit(q, start + k, v);
}

// The stereo bit isn't among these flags; convertAtomToQAtom handles it separately.
void setFlags(db_QAtom* q, short v)
{
    for (int idx : {db_QAtomAromaticIdx, db_QAtomAliphaticIdx, db_QAtomEndocyclicIdx, db_QAtomExocyclicIdx, db_QAtomBridgeheadIdx})
        db_riQAtomAttributeBit(q, idx, v);
}

// The charge block has its zero in the middle: charges -7 to 7 lie at offsets 0 to 14, so -2 is at
// offset 5 and +1 at offset 8.
const int chargeZero = db_QAtomChargeStartIdx + 7;

// Describes an atom by attribute bits, where a set bit admits a value. Blocks are cleared first
// and then get the bit of the atom's own value; where nothing is to be demanded, the whole block
// is set.
void convertAtomToQAtom(db_Atom* atom, db_QAtom* q)
{
    // Touched only for a chiral centre whose configuration is known.
    if (db_tAtomChiralCenter(atom) && !db_tAtomUnknownChirality(atom)) db_riQAtomAttributeBit(q, db_QAtomStereoIdx, 0);
    setFlags(q, 0);
    db_riQAtomAttributeBit(q, chargeZero, 0);
    setBlock(q, db_QAtomValenceStartIdx, db_QAtomValenceCount, 0);
    setBlock(q, db_QAtomCoordinationStartIdx, db_QAtomCoordinationCount, 0);
    setBlock(q, db_QAtomLPCountStartIdx, db_QAtomLPCountCount, 0);
    setBlock(q, db_QAtomHCountStartIdx, db_QAtomHCountCount, 0);

    int z = atom->elem() ? atom->elem()->atomicNumber() : 0;
    // An atom without an element has z = 0 and is refused too, since z selects the bit to write.
    if (z < 1 || z > 107) ku_err::ku_assertFail("dq: out of range");
    // The offset is the atomic number itself, not one less: carbon sets the bit at start + 6.
    db_riQAtomAttributeBit(q, db_QAtomAtomicNumberStartIdx + z, 1);
    // Valence and coordination are left open for each atom, whatever its actual values.
    setBlock(q, db_QAtomValenceStartIdx, db_QAtomValenceCount, 1);
    setBlock(q, db_QAtomCoordinationStartIdx, db_QAtomCoordinationCount, 1);

    int ringBonds = 0, hydrogens = 0;
    // Counts only hydrogens present as bonded atoms, so the result depends on the fragment holding
    // them explicitly.
    for (db_Bond* b = db_fAtomBond(atom); b; b = atom->nextBond(b)) {
        if (b->inRing()) ++ringBonds;
        db_Atom* other = db_oOtherAtomBond(b, atom);
        if (other && du_tAtomIsHydrogen(other)) ++hydrogens;
    }

    // A hydrogen is tied down by its element and a zero charge; hydrogen count, lone pairs, ring
    // position and aromaticity are left open.
    if (du_tAtomIsHydrogen(atom)) {
        setBlock(q, db_QAtomHCountStartIdx, db_QAtomHCountCount, 1);
        setBlock(q, db_QAtomLPCountStartIdx, db_QAtomLPCountCount, 1);
        db_riQAtomAttributeBit(q, chargeZero, 1);
        db_riQAtomAttributeBit(q, db_QAtomStereoIdx, 1);
        setFlags(q, 1);
    } else {
        // The blocks have no bit beyond these counts and charges: refuse rather
        // than write into the neighbouring block.
        if (hydrogens >= db_QAtomHCountCount) ku_errFail("convertAtomToQAtom : too many hydrogens!!\n");
        int charge = atom->charge();
        if (charge < -7 || charge > 7) ku_errFail("convertAtomToQAtom : charge out of range!!\n");
        // One exact count is admitted: the carbon of a methyl group with its three hydrogens sets
        // offset 3.
        db_riQAtomAttributeBit(q, db_QAtomHCountStartIdx + hydrogens, 1);
        int lonePairs = 0;
        // Called for lonePairs, which it takes by reference. A number outside the block leaves the
        // lone pairs open instead of stopping the conversion.
        dm_calcCrudeAtomSymmetry(atom, lonePairs);
        if (lonePairs >= 0 && lonePairs < db_QAtomLPCountCount)
            db_riQAtomAttributeBit(q, db_QAtomLPCountStartIdx + lonePairs, 1);
        else
            setBlock(q, db_QAtomLPCountStartIdx, db_QAtomLPCountCount, 1);
        // An atom in a ring may also match as a bridgehead, so both bits are set; outside a ring
        // only the exocyclic bit is.
        if (ringBonds > 0) {
            db_riQAtomAttributeBit(q, db_QAtomEndocyclicIdx, 1);
            db_riQAtomAttributeBit(q, db_QAtomBridgeheadIdx, 1);
        } else {
            db_riQAtomAttributeBit(q, db_QAtomExocyclicIdx, 1);
        }
        db_riQAtomAttributeBit(q, chargeZero + charge, 1);
        if (atom->aromatic() == 1)
            db_riQAtomAttributeBit(q, db_QAtomAromaticIdx, 1);
        else if (atom->aromatic() == 0)
            db_riQAtomAttributeBit(q, db_QAtomAliphaticIdx, 1);
    }
    dq_formQAtomName(q);
}

// Sets the bits for the bond order and for the ring position. Both are taken from the bond, except
// next to a hydrogen, where the order is single and either ring position is admitted.
void convertBondToQBond(db_Bond* bond, db_QBond* q)
{
    db_Atom* a1 = bond->atom1();
    db_Atom* a2 = bond->atom2();
    if ((a1 && du_tAtomIsHydrogen(a1)) || (a2 && du_tAtomIsHydrogen(a2))) {
        db_riQBondAttributeBit(q, db_QBondSingleIdx, 1);
        db_riQBondAttributeBit(q, db_QBondEndocyclicIdx, 1);
        db_riQBondAttributeBit(q, db_QBondExocyclicIdx, 1);
        return;
    }
    // Cleared so that the order and the ring position found below are the only ones of these three
    // bits to remain set.
    db_riQBondAttributeBit(q, db_QBondSingleIdx, 0);
    db_riQBondAttributeBit(q, db_QBondEndocyclicIdx, 0);
    db_riQBondAttributeBit(q, db_QBondExocyclicIdx, 0);
    switch (bond->code()) {
    case 100:
    case 101:
        db_riQBondAttributeBit(q, db_QBondSingleIdx, 1);
        break;
    case 200:
    case 201:
        db_riQBondAttributeBit(q, db_QBondDoubleIdx, 1);
        break;
    case 300:
    case 301:
        db_riQBondAttributeBit(q, db_QBondTripleIdx, 1);
        break;
    case 150:
        db_riQBondAttributeBit(q, db_QBondAromaticIdx, 1);
        break;
    case 0:
    case 10:
        // A long or an ionic bond says nothing about the order of a bond there.
        for (int idx : {db_QBondSingleIdx, db_QBondDoubleIdx, db_QBondTripleIdx, db_QBondAromaticIdx}) db_riQBondAttributeBit(q, idx, 1);
        break;
    default:
        // A code outside the list stops the conversion, as no order can be derived from it.
        ku_errFail("convertBondToQBond : unknown bond order!!\n");
    }
    db_riQBondAttributeBit(q, bond->inRing() ? db_QBondEndocyclicIdx : db_QBondExocyclicIdx, 1);
}

// Fills nodes in the order of the fragment, as convertEdgeInfo and dmi_copyGeomAndFlat expect. A
// marker gets no counterpart in the query and leaves a null in copy.
void convertNodeInfo(db_Frag* frag, db_Query* query, db_Operator* op, dmi_NodeCopies& nodes)
{
    int count = frag->nodesSize();
    nodes.src.resize(static_cast<size_t>(count));
    nodes.copy.assign(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i) {
        db_Node* node = frag->node(i);
        nodes.src[static_cast<size_t>(i)] = node;
        if (db_Atom* atom = db_vNodeAtom(node)) {
            db_QAtom* q = dq_addQAtom(query, op);
            nodes.copy[static_cast<size_t>(i)] = q;
            convertAtomToQAtom(atom, q);
        } else if (!db_vNodeMarker(node)) {
            ku_errFail("convertNodeInfo : unknown node encountered!!\n");
        }
    }
}

void convertEdgeInfo(db_Frag* frag, db_Query* query, db_Operator* op, const dmi_NodeCopies& nodes)
{
    for (int i = frag->edgesSize() - 1; i >= 0; --i) {
        db_Edge* edge = frag->edge(i);
        int p1 = nodes.find(edge->node1());
        int p2 = nodes.find(edge->node2());
        if (p1 < 0 || p2 < 0) ku_err::ku_assertFail("convertEdgeInfo : Index not located!!\n");
        if (p1 == p2) ku_err::ku_assertFail("convertEdgeInfo : Identical node indices!!\n");
        db_Node* c1 = nodes.copy[static_cast<size_t>(p1)];
        db_Node* c2 = nodes.copy[static_cast<size_t>(p2)];
        // Comes before the test for a bond: a measure that ends at a marker is dropped here, while
        // one between two atoms stops the conversion below.
        if (!c1 || !c2) continue;
        db_Bond* bond = db_vEdgeBond(edge);
        if (!bond) ku_errFail("convertEdgeInfo : illegal edge detected!!\n");
        db_QAtom* q1 = db_vNodeQAtom(c1);
        db_QAtom* q2 = db_vNodeQAtom(c2);
        if (!q1 || !q2) ku_err::ku_assertFail("convertEdgeInfo : Could not locate atom index!!\n");
        convertBondToQBond(bond, dq_addQBond(query, op, q1, q2));
    }
}

}  // namespace

// The common start of dm_convertFragToQuery and dm_convertFragToShape: a query with one root
// operator and empty conformations named after those given. The results come back through root,
// qgeom and qflat, and who begins the error texts. The caller fills the query and has to delete it
// if that fails.
db_Query* dmi_newConversionQuery(db_Frag* frag, db_Flat* flat, db_Geom* geom, int opType, const char* who, db_Operator*& root,
                                 db_Geom*& qgeom, db_Flat*& qflat)
{
    std::string prefix(who);
    // Both checks come before anything is allocated, so an error here leaves nothing to release.
    if (geom && geom->frag() != frag) ku_err::ku_assertFail((prefix + " : Frag - Geom mismatch!!\n").c_str());
    if (flat && flat->frag() != frag) ku_err::ku_assertFail((prefix + " : Frag - Flat mismatch!!\n").c_str());
    db_Query* query = db_cQuery();
    db_Operator* op = db_cOperator();
    if (!query || !op) {
        // One of the two may exist when the other is missing; deleting a null pointer does
        // nothing.
        delete query;
        delete op;
        ku_errFail((prefix + " : out of memory!!\n").c_str());
    }
    db_rOperatorName(op, ku_str(std::string(db_gFragName(frag).c_str()) + ".root"));
    db_rOperatorType(op, opType);
    db_rOperatorOrigin(op, 1);
    dq_aQueryOperator(query, op);
    // The operator is first added to the query and then made its root.
    dq_aQueryRootOperator(query, op);
    root = op;
    qgeom = nullptr;
    qflat = nullptr;
    if (geom) {
        qgeom = du_caFragGeom(query, nullptr);
        if (!qgeom) {
            db_Frag* f = query;
            du_deleteFrag(f);
            ku_err::ku_assertFail((prefix + " : null Geom!!\n").c_str());
        }
        du_rConfName(qgeom, geom->name());
        // A layout is created only along with a geometry, which matches the call of
        // dmi_copyGeomAndFlat in dm_convertFragToQuery.
        if (flat) {
            qflat = du_caFragFlat(query, nullptr);
            // A layout that can't be created is left null here, whereas a missing geometry is an
            // error.
            if (qflat) du_rConfName(qflat, flat->name());
        }
    }
    return query;
}

// Converts atoms first, then bonds, then coordinates, as the bonds and points find their query
// atoms through nodes. On an error the unfinished query is deleted and the exception passed on.
db_Query* dm_convertFragToQuery(db_Frag* frag, db_Flat* flat, db_ConfInst* flatInst, db_Geom* geom, db_ConfInst* geomInst)
{
    if (!frag) ku_err::ku_assertFail("dm_convertFragToQuery : null Frag!!\n");
    db_Operator* root = nullptr;
    db_Geom* qgeom = nullptr;
    db_Flat* qflat = nullptr;
    db_Query* query = dmi_newConversionQuery(frag, flat, geom, 0, "dm_convertFragToQuery", root, qgeom, qflat);
    try {
        dmi_NodeCopies nodes;
        convertNodeInfo(frag, query, root, nodes);
        convertEdgeInfo(frag, query, root, nodes);
        // The query has no instances, so its points keep the frame reached by the source
        // instances. With a geometry but no layout, a layout is derived from the new geometry;
        // without a geometry no coordinates are written.
        dmi_copyGeomAndFlat(frag, geom ? flat : nullptr, flatInst, geom, geomInst, nodes, query, qflat, nullptr, qgeom, nullptr);
    } catch (...) {
        db_Frag* f = query;
        du_deleteFrag(f);
        throw;
    }
    return query;
}
