// pa_Param: the per-molecule parameter context and its two links.
#include "paParam.h"

#include "zym/kernel/kuAg.h"
#include "zym/kernel/kuErr.h"

// Both links must be detached before a context goes: pa_kParam runs this ahead of the delete, so
// the failure is raised while the object still exists.
void pa_Param::kill_check()
{
    if (frag || cycle) ku_noMsgFail("paParam", __LINE__);
}

pa_Param* pa_cParam() { return new pa_Param(); }

// The pointer comes in by reference and is null afterwards, so the caller's variable does not
// dangle, though other copies of it would.
void pa_kParam(pa_Param*& param)
{
    if (!param) ku_noMsgFail("paParam", __LINE__);
    param->kill_check();
    delete param;
    param = nullptr;
}

void pa_aParamFrag(pa_Param* param, db_Frag* frag)
{
    if (!param) ku_noMsgFail("paParam", __LINE__);
    ku_agAttach(frag, &param->frag, nullptr, "pa_aParamFrag");
}

void pa_dParamFrag(pa_Param* param, db_Frag* frag)
{
    if (!param) ku_noMsgFail("paParam", __LINE__);
    ku_agDetachSingle(&param->frag, frag, "pa_dParamFrag");
}

void pa_aParamCycle(pa_Param* param, dm_Cycle* cycle)
{
    if (!param) ku_noMsgFail("paParam", __LINE__);
    ku_agAttach(cycle, &param->cycle, nullptr, "pa_aParamCycle");
}

void pa_dParamCycle(pa_Param* param, dm_Cycle* cycle)
{
    if (!param) ku_noMsgFail("paParam", __LINE__);
    ku_agDetachSingle(&param->cycle, cycle, "pa_dParamCycle");
}
