// ep_Frag: the force-field model of one call. It owns its sub-fragments (one per
// molecule), the frag-level constraint lists and the flat vectors every evaluator and
// minimiser works on: the cartesian variables of all active sub-conformations in one
// contiguous Crd (with its gradient and Hessian storage) and the torsion variables in
// one Tor; the per-kind energies; the evaluation mode and the abort flag. The
// sub-fragment hash finds the sub-fragments of a data-model fragment (the last added
// first). The caller's callbacks are chained, not owned.
#ifndef ZYM_EPFRAG_H
#define ZYM_EPFRAG_H

#include "epCallBack.h"
#include "epNBTerm.h"
#include "epSubConf.h"
#include "epSubFrag.h"
#include "epTerm.h"

class db_Frag;

class ep_Frag {
public:
    ~ep_Frag()
    {
        SubFrag.release();
        ActiveSubConf.release();
        Term.release();
        NBTerm.release();
        subFragHash.release();
        ep_Vec<double>* vs[] = {&Crd, &OrigCrdForRestore, &OrigCrdForNBUpdate, &CrdGrad, &CrdHess,
                                &Tor, &TorGrad, &TorHess, &TermEnergy, &NBTermEnergy};
        for (ep_Vec<double>* v : vs) v->release();
    }
    void kill_check()
    {
        EP_ASSERT(SubFrag.count == 0 && ActiveSubConf.count == 0 && Term.count == 0 && NBTerm.count == 0);
        EP_ASSERT(!CallBack && subFragHash.empty());
    }
    ep_Index<ep_SubFrag> SubFrag;
    ep_Index<ep_SubConf> ActiveSubConf;
    ep_Index<ep_Term> Term;
    ep_Index<ep_NBTerm> NBTerm;
    ep_CallBack* CallBack = nullptr;
    ep_Hash<db_Frag, ep_SubFrag, &ep_SubFrag::hashNext> subFragHash;
    int crdCount = 0;
    ep_Vec<double> Crd;
    ep_Vec<double> OrigCrdForRestore;
    ep_Vec<double> OrigCrdForNBUpdate;
    ep_Vec<double> CrdGrad;
    ep_Vec<double> CrdHess;
    int torCount = 0;
    ep_Vec<double> Tor;
    ep_Vec<double> TorGrad;
    ep_Vec<double> TorHess;
    ep_Vec<double> TermEnergy;
    ep_Vec<double> NBTermEnergy;
    double constraintEnergy = 0.0;
    int mode = 0;
    unsigned short flags = 0;  // bit 0 abort
};

inline ep_Frag* ep_cFrag() { return new ep_Frag(); }
inline void ep_kFrag(ep_Frag*& f)
{
    EP_ASSERT(f);
    f->kill_check();
    delete f;
    f = nullptr;
}

EP_LIST_OWNED(Frag, SubFrag, ep_SubFrag, SubFrag, frag, fragPos)
EP_LIST_OWNED(Frag, ActiveSubConf, ep_SubConf, ActiveSubConf, frag, activePos)
EP_LIST_OWNER(Frag, Term, ep_Term, Term, frag)
EP_LIST_OWNER(Frag, NBTerm, ep_NBTerm, NBTerm, frag)
EP_VEC(Frag, Crd, double, Crd)
EP_VEC(Frag, OrigCrdForRestore, double, OrigCrdForRestore)
EP_VEC(Frag, OrigCrdForNBUpdate, double, OrigCrdForNBUpdate)
EP_VEC(Frag, CrdGrad, double, CrdGrad)
EP_VEC(Frag, CrdHess, double, CrdHess)
EP_VEC(Frag, Tor, double, Tor)
EP_VEC(Frag, TorGrad, double, TorGrad)
EP_VEC(Frag, TorHess, double, TorHess)
EP_VEC(Frag, TermEnergy, double, TermEnergy)
EP_VEC(Frag, NBTermEnergy, double, NBTermEnergy)
EP_FIELD(Frag, ConstraintEnergy, double, constraintEnergy)
EP_FIELD(Frag, Mode, int, mode)
EP_FLAG(Frag, Abort, 0)

// The chained callback list: attach after `after` (null: at the head), detach.
inline ep_CallBack* ep_fFragCallBack(const ep_Frag* f)
{
    EP_ASSERT(f);
    return f->CallBack;
}
inline void ep_aFragCallBack(ep_Frag* f, ep_CallBack* c, ep_CallBack* after)
{
    EP_ASSERT(f && c && !c->next);
    ku_agAttach(c, after ? &after->next : &f->CallBack, &c->next, "ep_aFragCallBack");
}
inline void ep_dFragCallBack(ep_Frag* f, ep_CallBack* c)
{
    EP_ASSERT(f && c);
    ku_agDetach(&f->CallBack, c, &c->next, "ep_dFragCallBack");
}

// The sub-fragment hash (db_Frag -> first ep_SubFrag).
EP_HASH(Frag, SubFragHash, db_Frag, ep_SubFrag, subFragHash)

// Growth of the vectors before the variables of a sub-conformation are written:
// Crd and CrdGrad to 2 n for n = end of the last active block + 3 when n exceeds
// the upper bound (CrdHess, n squared, is sized only by the minimisations that keep a
// dense matrix, through ep_sizeFragCrdHess); the restore copies to max(8, 2 crdCount)
// when crdCount reaches their upper bound; Tor, TorGrad for the torsion block + 1
// and TorHess for its square.
void ep_growFragCrdVectors(ep_Frag* frag);
void ep_growFragOrigCrdVectors(ep_Frag* frag);
void ep_growFragTorVectors(ep_Frag* frag);
// AtomCrd of a sub-conformation for its sub-fragment's atoms: n = 3 x atoms + 3.
void ep_growSubConfAtomCrd(ep_SubConf* subConf);

#endif
