// Conformational analysis: the request record ep_ConfAnal (energy window, maximum
// count and an opaque pointer kept for the caller), the default energy thresholds,
// and the ep_confAnalysis entries that fill a fragment with diverse low-energy 3D
// conformers.
//
// A run builds the force-field model of the fragment with its pole, loads and scores
// the fragment's existing geometries and deletes those above the lowest energy plus
// the window; then, while fewer conformers than wanted are held, it embeds a new
// geometry by distance geometry (seeds 220864, then 100 more per attempt), re-places
// its hydrogens, minimises it with the poling penalty and keeps it or not (energy
// window, cis/trans pattern, RMS or pole distance to the kept conformers, chirality
// and double-bond configuration as the coordinates show them).
// Kept conformers are written back to their geometries (coordinates and energy in
// J/mol); rejected working geometries are deleted. The model lives only inside the
// call. Geometries with a keep mark are never rewritten or deleted; those with the
// 2D or skip mark take no part.
//
// Messages (channel class 1, project 34): "BadChiralStructure" and
// "BadCisTransStructure" when the embedding cannot give the drawn stereochemistry;
// "confAnalysisNoDGProblem" when no distance-geometry problem can be built for the
// fragment (the run then ends with what it loaded). A null request or fragment
// stops with a text naming what is missing. A run that stops on an error frees
// its model and gives the request back as it was.
#ifndef ZYM_EPCONFANAL_H
#define ZYM_EPCONFANAL_H

#include "epFrag.h"
#include "zym/db/dbObj.h"

class db_Frag;
class db_Geom;

class ep_ConfAnal {
public:
    double window = 0.0;    // kJ/mol
    double maxCount = 0.0;  // the count given; during a run the wanted count
    void* fastData = nullptr;
};

EP_FIELD(ConfAnal, Window, double, window)
EP_FIELD(ConfAnal, MaxCount, double, maxCount)

// A new request: a threshold not above 0 takes the default 83680.0 J/mol; window =
// threshold / 1000.
ep_ConfAnal* ep_buildConfAnal(double thresholdJ, int maxCount);
void ep_purgeConfAnal(ep_ConfAnal*& request);
void ep_updateConfAnalFastData(ep_ConfAnal* request, void* data);
void* ep_retrieveConfAnalFastData(ep_ConfAnal* request);

// The default energy windows: 83680.0 J/mol, 20000.0 cal/mol, 20.0 kcal/mol.
double ep_gBestAnalysisDefaultEnergyThresholdJoules();
double ep_gFastAnalysisDefaultEnergyThresholdCalories();
double ep_gBestAnalysisDefaultEnergyThresholdCalories();
double ep_gFastAnalysisDefaultEnergyThresholdKCalories();
double ep_gBestAnalysisDefaultEnergyThresholdKCalories();

// The run. count in: the number of conformers wanted; out: the number of geometries
// the fragment gained (negative when it lost some). atoms: the subset to model; the
// caller's bit is left as it was given.
void ep_confAnalysis(void* request, int& count, db_Frag* frag, db_UBit atoms, ep_CallBack* callBack, short flipMode);
void ep_confAnalysis(void* request, int& count, db_Frag* frag, ep_CallBack* callBack, short flipMode);
void ep_confAnalysis(void* request, int& count, db_Frag* frag, db_UBit atoms, short flipMode);
void ep_confAnalysis(void* request, int& count, db_Frag* frag, short flipMode);

// Loads and scores the fragment's geometries into the model's only sub-fragment
// (window = thresholdJ / 1000) and prunes those above the lowest energy + window.
void ep_loadPreviousDBGeomsIntoFrag(ep_Frag* model, db_Frag* frag, double thresholdJ);
void ep_loadPreviousDBGeomsIntoSubFrag(ep_Frag* model, ep_SubFrag* subFrag, db_Frag* frag, double window);
// Deletes every sub-conformation but the spared one whose energy (kJ/mol) exceeds
// the threshold, with its geometry unless the geometry carries the keep mark.
void ep_pruneFragSubFragHighEnergySubConfs(ep_Frag* model, ep_SubFrag* subFrag, ep_SubConf* spared,
                                           double threshold);
// When the geometry holds the fragment's lowest stored energy (J/mol): prunes the
// only sub-fragment at that energy in kJ/mol + window (kJ/mol); otherwise nothing.
void ep_pruneFragSubFragHighEnergySubConfs(ep_Frag* model, db_Frag* frag, db_Geom* geom, double window);
int ep_sFragGeomForBestAnalysis(ep_Frag* model, db_Frag* frag);
// Writes every sub-conformation back to its geometry (a new one when it has none):
// coordinates x 100 and energy x 1000, except for geometries with the keep mark.
void ep_storeSubFragSubConfsToDBGeoms(ep_Frag* model, ep_SubFrag* subFrag, db_Frag* frag);

// Unit conversions of the analysis: J to kJ, cal and kcal; radians to degrees; the
// factor 100 between internal and data-model lengths; 1 when |a - b| > tolerance.
double ep_convertJoulesToKJoules(double joules);
double ep_convertJoulesToCalories(double joules);
double ep_convertJoulesToKCalories(double joules);
double ep_convertRadiansToDegrees(double radians);
double ep_convertTimes100(double value);
short ep_tDifferentBeyond(double a, double b, double tolerance);

// Diagnostics, unused by the run itself; their reports go to the kernel's standard
// error stream.
// With more than one conformer, writes "<fragment name>.xgraph" ("fragWithNoName"
// for an empty name) in the working directory: one line "position minPoleDist" per
// conformer after the first. A name with a path separator, ".." or "$" is refused
// with a message. 1 when the file was written.
short ep_writeSubFragEnergyProfile(ep_SubFrag* subFrag);
// Reports the O-C-N-X dihedral of every peptide bond among the torsion terms, in the
// conformer's geometry, as CIS or TRANS; answers the number of bonds reported.
int ep_reportSubConfPeptideBonds(ep_SubConf* subConf);

#endif
