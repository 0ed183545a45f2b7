// pa_Param: the per-molecule parameter context, a link to the fragment being typed
// and a link to that fragment's ring set (either may be null).
//
// Contexts are made and purged by the typing module (pa_createParam, pa_purgeParam);
// this header holds the record and its links. Misuse stops with
// ku_noMsgFail("paParam", line).
#ifndef ZYM_PAPARAM_H
#define ZYM_PAPARAM_H

class db_Frag;
class dm_Cycle;

class pa_Param {
public:
    pa_Param() = default;
    ~pa_Param() = default;
    pa_Param(const pa_Param&) = default;
    pa_Param& operator=(const pa_Param&) = default;

    // Checks that both links are detached.
    void kill_check();

    db_Frag* frag = nullptr;
    dm_Cycle* cycle = nullptr;
};

// A new context with both links null.
pa_Param* pa_cParam();
// kill_check, then deletes the context and nulls the pointer.
void pa_kParam(pa_Param*& param);

// The fragment link (tags "pa_aParamFrag", "pa_dParamFrag"). Detaching clears the
// link; a link that holds another fragment is an assertion.
void pa_aParamFrag(pa_Param* param, db_Frag* frag);
void pa_dParamFrag(pa_Param* param, db_Frag* frag);
// The ring-set link (tags "pa_aParamCycle", "pa_dParamCycle").
void pa_aParamCycle(pa_Param* param, dm_Cycle* cycle);
void pa_dParamCycle(pa_Param* param, dm_Cycle* cycle);

// The linked fragment and ring set (unchecked reads).
inline db_Frag* pa_fParamFrag(const pa_Param* param) { return param->frag; }
inline dm_Cycle* pa_fParamCycle(const pa_Param* param) { return param->cycle; }

#endif
