// The constraint class family: link checks, creation, kill and the checked views.
#include "geConstraint.h"

#include <new>

// Each kill_check asserts that the links of its own class are already cleared, then goes on to the
// check of its base class. Here both link1 and link2 must be null.
void ge_DistConstraint::kill_check()
{
    GE_ASSERT(!link1 && !link2);
    ge_Constraint::kill_check();
}
void ge_PeptideDistConstraint::kill_check()
{
    GE_ASSERT(!next);
    ge_DistConstraint::kill_check();
}
void ge_PeptideConstraint::kill_check()
{
    // The distance constraints it holds must be taken out first, or they would be left without an
    // owner; purgePeptideConstraints works in that order.
    GE_ASSERT(!next && !dists.head);
    ge_Constraint::kill_check();
}
void ge_AngleConstraint::kill_check()
{
    GE_ASSERT(field[0] == 0 && field[1] == 0);
    ge_Constraint::kill_check();
}
void ge_ChiralConstraint::kill_check()
{
    GE_ASSERT(!link);
    ge_Constraint::kill_check();
}
void ge_DihedConstraint::kill_check()
{
    GE_ASSERT(field[0] == 0 && field[1] == 0 && field[2] == 0);
    ge_Constraint::kill_check();
}
void ge_RigidConstraint::kill_check()
{
    GE_ASSERT(field[0] == 0 && field[1] == 0);
    ge_Constraint::kill_check();
}

ge_PeptideConstraint* ge_cPeptideConstraint() { return new (std::nothrow) ge_PeptideConstraint(); }
ge_PeptideDistConstraint* ge_cPeptideDistConstraint() { return new (std::nothrow) ge_PeptideDistConstraint(); }

// Checks the record while it is still whole, then frees it and clears the caller's pointer through
// the reference, so that variable cannot reach the freed constraint.
void ge_kConstraint(ge_Constraint*& constraint)
{
    GE_ASSERT(constraint);
    constraint->kill_check();
    delete constraint;
    constraint = nullptr;
}

// The view is a member call on c, so c must not be null.
#define GE_VIEW(Class)                                                         \
    ge_##Class* ge_vConstraint##Class(ge_Constraint* c)                        \
    {                                                                          \
        GE_ASSERT(c);                                                          \
        return c->as##Class();                                                 \
    }
GE_VIEW(DistConstraint)
GE_VIEW(PeptideDistConstraint)
GE_VIEW(AngleConstraint)
GE_VIEW(DihedConstraint)
GE_VIEW(RigidConstraint)
GE_VIEW(ChiralConstraint)
GE_VIEW(PeptideConstraint)
#undef GE_VIEW
