// Test support: small strained molecules of fused, bridged and spiro three- and
// four-membered rings (with norbornane and cyclopropane for comparison), as SMILES
// texts, some with their bridgehead stereo drawn.
#ifndef ZYM_TESTS_SUPPORT_STRAINEDRINGS_H
#define ZYM_TESTS_SUPPORT_STRAINEDRINGS_H

#include <vector>

namespace zt {

inline const std::vector<const char*>& strainedRings()
{
    static const std::vector<const char*> table = {
        "C1CC1",                // cyclopropane
        "C1C2CC12",             // bicyclo[1.1.0]butane
        "C1[C@H]2C[C@@H]12",    // the same, bridgeheads drawn
        "C1CC2CC12",            // bicyclo[2.1.0]pentane
        "C1C[C@H]2C[C@@H]12",   // the same, bridgeheads drawn
        "C12CC(C1)C2",          // bicyclo[1.1.1]pentane
        "CC12CC(C1)C2",         // 1-methylbicyclo[1.1.1]pentane
        "C[C@]12C[C@H](C1)C2",  // the same, bridgeheads drawn
        "C1CC12CC2",            // spiropentane
        "C1CC2CCC1C2",          // norbornane
    };
    return table;
}

}  // namespace zt

#endif
