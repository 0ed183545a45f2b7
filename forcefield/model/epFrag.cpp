// Vector growth of the model and the base callback.
#include "epFrag.h"

ep_CallBack* ep_cCallBack() { return new ep_CallBack(); }

void ep_kCallBack(ep_CallBack*& callBack)
{
    EP_ASSERT(callBack);
    // The check runs while the object is still whole, so it must stay ahead of the delete;
    // clearing through the reference then leaves the caller no dangling pointer.
    callBack->kill_check();
    delete callBack;
    callBack = nullptr;
}

namespace {

// The last active sub-conformation, or null.
ep_SubConf* lastActive(ep_Frag* f)
{
    if (f->ActiveSubConf.count == 0) return nullptr;
    return f->ActiveSubConf.at(f->ActiveSubConf.end() - 1);
}

}  // namespace

// The last active sub-conformation must lie highest in Crd, as its end stands for the whole
// length: offset 30 with 10 atoms ends at 60, so room is asked for 63 values.
void ep_growFragCrdVectors(ep_Frag* frag)
{
    EP_ASSERT(frag);
    ep_SubConf* last = lastActive(frag);
    const int end = last ? last->crdOffset + 3 * last->subFrag->Atom.count : 0;
    const int n = end + 3;
    frag->Crd.growFor(n, "ep_cFragCrd");
    frag->CrdGrad.growFor(n, "ep_cFragCrdGrad");
}

void ep_growFragOrigCrdVectors(ep_Frag* frag)
{
    EP_ASSERT(frag);
    const int n = frag->crdCount;
    // Doubling with a minimum of 8: n = 3 gives 8, n = 7 gives 14, which then lasts until n
    // reaches 13.
    const int size = 2 * n > 8 ? 2 * n : 8;
    if (n >= frag->OrigCrdForRestore.dim - 1) frag->OrigCrdForRestore.create(size, "ep_cFragOrigCrdForRestore");
    if (n >= frag->OrigCrdForNBUpdate.dim - 1) frag->OrigCrdForNBUpdate.create(size, "ep_cFragOrigCrdForNBUpdate");
}

void ep_growFragTorVectors(ep_Frag* frag)
{
    EP_ASSERT(frag);
    ep_SubConf* last = lastActive(frag);
    const int end = last ? last->torOffset + last->subFrag->torCount : 0;
    const int n = end + 1;
    frag->Tor.growFor(n, "ep_cFragTor");
    frag->TorGrad.growFor(n, "ep_cFragTorGrad");
    // The Hessian is square, so n = 8 needs 64 entries.
    frag->TorHess.growFor(n * n, "ep_cFragTorHess");
}

void ep_growSubConfAtomCrd(ep_SubConf* subConf)
{
    EP_ASSERT(subConf && subConf->subFrag);
    subConf->AtomCrd.growFor(3 * subConf->subFrag->Atom.count + 3, "ep_cSubConfAtomCrd");
}
