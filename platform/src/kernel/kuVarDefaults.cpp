// The defaults table of the settings store: every key the library reads, with its
// kind, default value and, for integers and reals, the range of values it takes
// (minimum, maximum). Values are written as they would be in a settings file.
//
// The ranges keep a run finite and its numbers meaningful: counts of iterations,
// failures and mappings are bounded so that no setting makes a run go on for ever;
// lengths, weights, energies and factors are never negative; ratios that are
// probabilities lie in [0, 1]. Only the sign of the axial/equatorial ratios is
// read, so they take either sign. The feature mapping narrows two of its bond
// counts further and resets those itself.
//
// Where the library itself fixes a value for a key, that value is the default:
// the values the feature mapping resets an invalid setting to, the parameter
// file name, the collision scale factor in force before any cursor exists, and
// the pole-build values in force before the first build. Every other value is
// our own choice and is marked "ours", with the reason where it is not obvious.
//
// The table is a constant-initialised array: it can be read from any static
// initialiser. Enumerated settings are integers.
#include "zym/kernel/kuVar.h"

namespace {
constexpr ku_varType B = ku_varType::boolean;
constexpr ku_varType I = ku_varType::integer;
constexpr ku_varType R = ku_varType::real;
constexpr ku_varType T = ku_varType::text;
}  // namespace

const ku_varDefault ku_varDefaults[] = {
    // --- conformer generation and duplicate removal (read when the library loads)
    {"confGen.minTopPolingLength", I, "4", 0, 1000},         // ours: paths of up to 4 atoms count as rigid
    {"confGen.removeTopSymDuplicate", B, "true"},            // ours
    {"confGen.topSymHeavyAtomOnly", B, "true"},              // ours: hydrogens move freely, fit heavy atoms
    {"confGen.topSymRmsTol", R, "1e-05", 0, 100},            // ours: 1e-5 means "not set": the tolerance is computed
    {"confGen.topSymRmsScalingConst", R, "0.05", 0, 10},     // ours
    {"confGen.topSymMaxSymMappings", I, "1000", 1, 100000},  // ours

    // --- stereo isomers (read when the library loads and by the topology reset)
    {"confAnalysis.enumerateFirstFiveStereoCenters", B, "true"},  // ours
    {"confAnalysis.treatStereoIsomersSeparately", B, "true"},     // ours

    // --- axial/equatorial centres and flips
    {"confAnalysis.systematicFlipAxialEquatorial", B, "false"},                 // ours
    {"confAnalysis.systematicFlipAxialEquatorialMinRingSize", I, "6", 3, 100},  // ours: chair-forming rings
    {"confAnalysis.systematicFlipAxialEquatorialMaxRingSize", I, "7", 3, 100},  // ours
    {"confAnalysis.AxialEquatorialRatioNH", R, "1.0", -1e6, 1e6},               // ours: only the sign is read
    {"confAnalysis.AxialEquatorialRatioNHeavy", R, "1.0", -1e6, 1e6},           // ours: all classes on
    {"confAnalysis.AxialEquatorialRatioCHHeavy", R, "1.0", -1e6, 1e6},          // ours
    {"confAnalysis.AxialEquatorialRatioCHeavy2", R, "1.0", -1e6, 1e6},          // ours

    // --- structure toolkit switches
    {"view.noCenter", B, "false"},                  // ours
    {"importSMILES.explicitChirality", B, "true"},  // ours
    {"exportSMILES.standardStereo", B, "false"},    // ours: the writer keeps its own stereo notation
    {"chiralityOnNonCarbon", B, "false"},           // ours

    // --- feature mapping: hydrogen-bond projection
    {"fx.hbondCollisionScaleFactor", R, "0.95", 0, 10},       // the factor in force before any cursor
    {"confAnalysis.poleHydrogenOnRingNitrogen", B, "false"},  // ours

    // --- feature mapping: hydrophobicity (defaults = the values an invalid setting is reset to)
    {"FunctionMapping.Hydrophobe.Atom.factorNNeighborsAwayFromOSS", R, "0.6", 0, 1000},
    {"FunctionMapping.Hydrophobe.Atom.factorOneNeighboringOOrN", R, "0.25", 0, 1000},
    {"FunctionMapping.Hydrophobe.Atom.factorTwoOrMoreNeighboringOOrN", R, "0.0", 0, 1000},
    {"FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromChargedAtom", I, "2", 0, 2},
    {"FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromOHNH", I, "2", 0, 2},
    {"FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromSH", I, "1", 0, 2},
    {"FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromOWithDoubleBond", I, "2", 0, 2},
    {"FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromSWithValLargerThanTwo", I, "1", 0, 2},
    {"FunctionMapping.Hydrophobe.Chain.HydrophobicityLimit", R, "100.0", 0, 1e6},
    {"FunctionMapping.Hydrophobe.Ring.HydrophobicityLimit", R, "60.0", 0, 1e6},
    {"FunctionMapping.Hydrophobe.Group.HydrophobicityLimit", R, "47.0", 0, 1e6},
    // The ring pass reads the older, misspelt keys first and consults the correctly
    // spelt twins only while those give false and 1; both twins therefore default
    // to exactly those values, so that the correctly spelt keys decide.
    {"FuntionMapping.Hydrophobe.Ring.NoOtherHeavyAtom", B, "false"},     // ours (see above)
    {"FuntionMapping.Hydrophobe.Ring.OtherHeavyAtom", I, "1", 0, 100},   // ours (see above)
    {"FunctionMapping.Hydrophobe.Ring.NoOtherHeavyAtom", B, "false"},    // ours
    {"FunctionMapping.Hydrophobe.Ring.OtherHeavyAtom", I, "1", 0, 100},  // ours

    // --- distance geometry
    {"Verbose", B, "false"},                                           // ours
    {"confAnalysis.best.cisPeptideRatio", R, "0.0", 0, 1},             // ours: an acyclic secondary amide is trans
    {"confAnalysis.best.cisPeptideRatio.proline", R, "0.1", 0, 1},     // ours
    {"confAnalysis.best.cisPeptideRatio.nAlkylated", R, "0.1", 0, 1},  // ours

    // --- force-field parameters
    {"forceField.filename", T, "zymff.par"},
    {"forceField.paramReport", I, "0", 0, 1},  // ours: enumerated; 1 asks for parameter reports
    {"forceField.ignorePhase", B, "false"},    // ours

    // --- force-field engine: poling (snapshot at each pole build)
    {"confAnalysis.best.pole.weight", R, "10.0", 0, 1e6},                     // ours (kJ/mol)
    {"confAnalysis.best.pole.pain.barrier", R, "100.0", 0, 1e5},              // ours (data-model length)
    {"confAnalysis.best.pole.power", I, "2", 0, 10},                          // ours
    {"confAnalysis.best.max.successive.failures", I, "30", 0, 1000},          // ours
    {"confAnalysis.best.slopeFactor", R, "1.0", 0, 100},                      // ours (read, not used)
    {"confAnalysis.best.min.rms.for.pole.confs", R, "30.0", 0, 1e5},          // ours (data-model length)
    {"confAnalysis.best.min.rms.for.good.conf", R, "30.0", 0, 1e5},           // ours (data-model length)
    {"confAnalysis.best.min.pole.weight", R, "10.0", 0, 1e6},                 // value before the first build
    {"confAnalysis.best.conf.energy.for.pole.proximity", R, "30.0", 0, 1e6},  // value before the first build
    {"confAnalysis.best.min.rms.for.conf.rejection", R, "40.0", 0, 1e5},      // the module's 0.4, times 100
    {"confAnalysis.best.lookback.for.pole.proximity", I, "5", 0, 1000},       // value before the first build
    {"confAnalysis.best.conf.count.for.pole.proximity", I, "10", 0, 100000},  // value before the first build
    {"confAnalysis.best.max.poleDist.per.feature", I, "3", 0, 100},           // value before the first build
    {"confAnalysis.best.no.poling", B, "false"},                              // value before the first build

    // --- force-field engine: minimisation
    {"confAnalysis.best.torsion.factor", I, "5", 0, 1000},          // ours: 100 torsion-space iterations
    {"confAnalysis.dbstd", B, "false"},                             // ours
    {"confAnalysis.best.cg.factor", I, "1", 0, 100},                // ours
    {"confAnalysis.best.qn.factor", I, "1", 0, 100},                // ours
    {"forceField.dm.cartMinimizationCycles", I, "200", 0, 100000},  // ours
    {"forceField.dm.torMinimizationCycles", I, "100", 0, 100000},   // ours
    // ours: data-model length (4.0 internal, as the movie models)
    {"forceField.dm.nonBondCutOff", R, "400.0", 0, 1e5},
    {"forceField.dm.nonBondRadiusFactor", R, "1.0", 0, 100},        // ours: as every other model
    {"compare.energyPerFitUnit", R, "10.0", 0, 1e6},                // ours
};

const int ku_varDefaultCount = static_cast<int>(sizeof ku_varDefaults / sizeof ku_varDefaults[0]);
