// ep_CallBack: the callback a caller derives from and hands to a force-field model.
// callBackFunc receives the geometries of the active sub-conformations at each
// minimiser cycle; callBackFuncBestAnalysis each new conformer of a best analysis.
// A non-zero answer asks the engine to stop. The one field chains the callbacks of a
// frag; a callback still in a list cannot be killed.
#ifndef ZYM_EPCALLBACK_H
#define ZYM_EPCALLBACK_H

#include "epAssoc.h"
#include "zym/kernel/kuVecT.h"

class db_Geom;

class ep_CallBack {
public:
    ep_CallBack() = default;
    ep_CallBack(const ep_CallBack& other) : next(other.next) {}
    ep_CallBack& operator=(const ep_CallBack& other)
    {
        next = other.next;
        return *this;
    }
    virtual ~ep_CallBack() = default;
    virtual short callBackFunc(int count, ku_VecT<db_Geom*>& geoms, double energy, int cycle)
    {
        (void)count;
        (void)geoms;
        (void)energy;
        (void)cycle;
        return 0;
    }
    virtual short callBackFuncBestAnalysis(db_Geom* geom)
    {
        (void)geom;
        return 0;
    }
    // Asserts the link is null.
    void kill_check() const { EP_ASSERT(!next); }

    ep_CallBack* next = nullptr;
};

// A new base callback with a null link.
ep_CallBack* ep_cCallBack();
// kill_check, delete through the virtual destructor, null the pointer.
void ep_kCallBack(ep_CallBack*& callBack);

#endif
