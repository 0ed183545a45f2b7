// pa_Atom: the atom-type record, the wild value and the discriminator weights.
#include "paAtom.h"

#include "zym/kernel/kuErr.h"

int pa_WILD_DISC = 0;

double pa_discriminatorWeight_g[pa_nAtomProperties] = {10.0, 9.0, 8.0, 7.0, 6.0, 2.0, 2.0};

void pa_resetDiscriminatorWeights()
{
    for (int i = 0; i < pa_nAtomProperties; ++i) pa_discriminatorWeight_g[i] = pa_defaultDiscriminatorWeight_g[i];
}

pa_Atom* pa_cAtom() { return new pa_Atom(); }

void pa_kAtom(pa_Atom*& atom)
{
    if (!atom) ku_noMsgFail("paAtom", __LINE__);
    atom->kill_check();
    delete atom;
    atom = nullptr;
}
