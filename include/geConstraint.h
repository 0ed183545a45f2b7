// Extra requirements of a distance-geometry problem, as a small class family with
// checked views. In use: ge_PeptideConstraint, one per acyclic amide bond and one per
// acyclic ester or carboxylic acid C(=O)-O bond, owning a list of
// ge_PeptideDistConstraint, one per 1-4 pair across the bond, whose cis flag tells
// which end of its range the pair takes when the bond is made cis (the other when
// trans; an ester bond, kind dm_PeptideNone, is always made trans in this sense: its
// carbonyl oxygen syn to the alkoxy substituent, the Z form). The angle, dihedral, rigid and chiral classes are declared with their
// layout and views; nothing creates them. ge_kConstraint checks the record's links
// (kill_check, each class checking its own and then its parent's) and deletes it.
#ifndef ZYM_GECONSTRAINT_H
#define ZYM_GECONSTRAINT_H

#include "dmElemProps.h"
#include "geAssoc.h"

class ge_DistConstraint;
class ge_PeptideDistConstraint;
class ge_AngleConstraint;
class ge_DihedConstraint;
class ge_RigidConstraint;
class ge_ChiralConstraint;
class ge_PeptideConstraint;

class ge_Constraint {
public:
    virtual ~ge_Constraint() = default;
    virtual void kill_check() {}
    virtual ge_DistConstraint* asDistConstraint() { return nullptr; }
    virtual ge_PeptideDistConstraint* asPeptideDistConstraint() { return nullptr; }
    virtual ge_AngleConstraint* asAngleConstraint() { return nullptr; }
    virtual ge_DihedConstraint* asDihedConstraint() { return nullptr; }
    virtual ge_RigidConstraint* asRigidConstraint() { return nullptr; }
    virtual ge_ChiralConstraint* asChiralConstraint() { return nullptr; }
    virtual ge_PeptideConstraint* asPeptideConstraint() { return nullptr; }

    double weight = 0.0;
    double lower = 0.0;
    double upper = 0.0;
    double value = 0.0;
};

class ge_DistConstraint : public ge_Constraint {
public:
    void kill_check() override;
    ge_DistConstraint* asDistConstraint() override { return this; }

    ge_DistConstraint* link1 = nullptr;
    ge_DistConstraint* link2 = nullptr;
    int node1 = 0;
    int node2 = 0;
};

class ge_PeptideDistConstraint : public ge_DistConstraint {
public:
    void kill_check() override;
    ge_PeptideDistConstraint* asPeptideDistConstraint() override { return this; }

    ge_PeptideDistConstraint* next = nullptr;
    unsigned short flags = 0;
};

class ge_PeptideConstraint : public ge_Constraint {
public:
    void kill_check() override;
    ge_PeptideConstraint* asPeptideConstraint() override { return this; }

    ge_PeptideConstraint* next = nullptr;
    ge_List<ge_PeptideDistConstraint, &ge_PeptideDistConstraint::next> dists;
    dm_PeptideBondType kind = dm_PeptideNH;
    // The nodes of the bond's two atoms: each distance constraint's node1 is a
    // neighbour of end1, its node2 a neighbour of end2.
    int end1 = -1;
    int end2 = -1;
    // The form drawn for the latest trial embedding: 1 cis, 0 trans, -1 none yet.
    short drawnCis = -1;
};

class ge_AngleConstraint : public ge_Constraint {
public:
    void kill_check() override;
    ge_AngleConstraint* asAngleConstraint() override { return this; }
    int field[5] = {0, 0, 0, 0, 0};
};

class ge_ChiralConstraint : public ge_Constraint {
public:
    void kill_check() override;
    ge_ChiralConstraint* asChiralConstraint() override { return this; }
    ge_ChiralConstraint* link = nullptr;
    int node[4] = {0, 0, 0, 0};
};

class ge_DihedConstraint : public ge_Constraint {
public:
    void kill_check() override;
    ge_DihedConstraint* asDihedConstraint() override { return this; }
    int field[7] = {0, 0, 0, 0, 0, 0, 0};
};

class ge_RigidConstraint : public ge_Constraint {
public:
    void kill_check() override;
    ge_RigidConstraint* asRigidConstraint() override { return this; }
    int field[3] = {0, 0, 0};
};

// New records with every field 0 (null when memory is exhausted).
ge_PeptideConstraint* ge_cPeptideConstraint();
ge_PeptideDistConstraint* ge_cPeptideDistConstraint();
// kill_check through the class table, delete, null the pointer.
void ge_kConstraint(ge_Constraint*& constraint);
template <class T>
inline void ge_kConstraint(T*& constraint)
{
    ge_Constraint* base = constraint;
    ge_kConstraint(base);
    constraint = nullptr;
}

// Views: the record as that class, or null; a null record is a programming error.
ge_DistConstraint* ge_vConstraintDistConstraint(ge_Constraint* c);
ge_PeptideDistConstraint* ge_vConstraintPeptideDistConstraint(ge_Constraint* c);
ge_AngleConstraint* ge_vConstraintAngleConstraint(ge_Constraint* c);
ge_DihedConstraint* ge_vConstraintDihedConstraint(ge_Constraint* c);
ge_RigidConstraint* ge_vConstraintRigidConstraint(ge_Constraint* c);
ge_ChiralConstraint* ge_vConstraintChiralConstraint(ge_Constraint* c);
ge_PeptideConstraint* ge_vConstraintPeptideConstraint(ge_Constraint* c);

// Peptide constraint: next of the problem's list, its distance constraints (first,
// next, count, insertion at the head, unlinking), its kind.
inline ge_PeptideConstraint* ge_nPeptideConstraint(const ge_PeptideConstraint* pc)
{
    GE_ASSERT(pc);
    return pc->next;
}
GE_CHAIN(PeptideConstraint, PeptideDistConstraint, ge_PeptideDistConstraint, dists)
GE_FIELD(PeptideConstraint, Kind, dm_PeptideBondType, kind)

// Peptide distance constraint: its nodes, the next of its constraint's list, the
// cis flag (bit 0 of the flag word; the other bits stay).
GE_FIELD(PeptideDistConstraint, Node1, int, node1)
GE_FIELD(PeptideDistConstraint, Node2, int, node2)
inline ge_PeptideDistConstraint* ge_nPeptideDistConstraint(const ge_PeptideDistConstraint* pd)
{
    GE_ASSERT(pd);
    return pd->next;
}
inline short ge_gPeptideDistConstraintCis(const ge_PeptideDistConstraint* pd)
{
    GE_ASSERT(pd);
    return static_cast<short>(pd->flags & 1u);
}
inline void ge_rPeptideDistConstraintCis(ge_PeptideDistConstraint* pd, int cis)
{
    GE_ASSERT(pd);
    pd->flags = static_cast<unsigned short>((pd->flags & ~1u) | (static_cast<unsigned>(cis) & 1u));
}

// Chiral constraint node indices 0 .. 3.
inline int ge_gChiralConstraintNode(const ge_ChiralConstraint* c, int k)
{
    GE_ASSERT(c && k >= 0 && k < 4);
    return c->node[k];
}
inline void ge_rChiralConstraintNode(ge_ChiralConstraint* c, int k, int v)
{
    GE_ASSERT(c && k >= 0 && k < 4);
    c->node[k] = v;
}

#endif
