// Process-wide state of the acceptor and donor cursors, reachable for the
// subsystem's tests: the collision scale factor in force, and the once-read
// ring-nitrogen switch of donor cursors.
#ifndef ZYM_FEATURES_FXACPDNRSTATE_H
#define ZYM_FEATURES_FXACPDNRSTATE_H

// The collision scale factor in force (0.95 before any cursor is made).
double& fx_hbondCollisionScale();
// Forgets the ring-nitrogen switch, so the next donor cursor reads it again.
void fx_forgetRingNitrogenSwitch();

#endif
