#!/usr/bin/python3
"""Hand-run check of the library's R/S from coordinates against RDKit's CIP labeller.

RDKit serves only as a reference calculator here; nothing in the build uses it.
Run with Debian's /usr/bin/python3 (python3-rdkit) from the source folder after a
build:

    /usr/bin/python3 tools/cip_compare.py [--non-carbon] [--out DIR]

The molecules: the stereo SMILES of tests/data/smiles200.smi, a set of sugars,
polyols and textbook centres written here (every stereoisomer of each skeleton),
NCI molecules from rdkit-data whose open centres get one configuration drawn at
random (fixed seed), and the stereo SMILES of any --extra files. tools/cip_labels.cpp, compiled against build/libzymmodel.so,
makes one conformer of each with the library and records its labels from the
coordinates; RDKit reads the same coordinates, perceives the centres from 3D and
labels them with rdCIPLabeler. Every disagreement is listed.
"""
import argparse
import os
import random
import subprocess
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import rdCIPLabeler
from rdkit.Chem.EnumerateStereoisomers import EnumerateStereoisomers, StereoEnumerationOptions

RDLogger.DisableLog("rdApp.*")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Skeletons whose every stereoisomer is taken: aldoses, ketoses, alditols and
# aldaric acids (pseudo-asymmetric middle carbons), inositols, pyranoses and
# furanoses, and centres decided deep in the digraph.
SKELETONS = [
    "OCC(O)C=O", "OCC(O)C(O)C=O", "OCC(O)C(O)C(O)C=O", "OCC(O)C(O)C(O)C(O)C=O",
    "OCC(O)C(O)C(O)C(=O)CO", "OCC(O)C(O)CO", "OCC(O)C(O)C(O)CO", "OCC(O)C(O)C(O)C(O)CO",
    "OC(=O)C(O)C(O)C(O)C(=O)O", "OC(=O)C(O)C(O)C(=O)O", "OC1C(O)C(O)C(O)C(O)C1O",
    "OCC1OC(O)C(O)C(O)C1O", "OCC1OC(O)C(O)C1O", "OC1COC(O)C(O)C1O", "CC(N)C(=O)O",
    "CC(O)C(C)(O)C=C", "CC(Cl)C(C)C(C)Cl", "CC(O)C(O)C(O)C", "OC(CC)C(C)CC(C)O",
    "CC(C=C)C(C)C", "CC(C#N)C(C)C", "C1CC(O)C(O)CC1", "CC1CCCC(C)C1O", "OC(C1CC1)C(C)C",
    "NC(Cc1ccccc1)C(=O)O", "CC(O)c1ccncc1", "CC(O)c1ccccn1", "CC(O)c1ccc[nH]1", "CC(F)C(F)C(F)C",
    "OC(C(Cl)C)C(Cl)C", "CC(Br)C(O)C(Br)C", "C[C@H](Cl)C(O)[C@@H](Cl)C", "C[C@H](Cl)C(O)[C@H](Cl)C",
]


def skeleton_isomers():
    opts = StereoEnumerationOptions(onlyUnassigned=True, unique=True)
    out = []
    for s in SKELETONS:
        for iso in EnumerateStereoisomers(Chem.MolFromSmiles(s), options=opts):
            out.append(Chem.MolToSmiles(iso))
    return out


def random_isomers(path, limit, rng):
    out = []
    opts = StereoEnumerationOptions(onlyUnassigned=True, unique=True, maxIsomers=64)
    with open(path) as f:
        for line in f:
            mol = Chem.MolFromSmiles(line.split()[0]) if line.strip() else None
            if mol is None or mol.GetNumHeavyAtoms() > 50 or len(Chem.GetMolFrags(mol)) > 1:
                continue
            centres = Chem.FindMolChiralCenters(mol, includeUnassigned=True, useLegacyImplementation=False)
            if not centres:
                continue
            isomers = list(EnumerateStereoisomers(mol, options=opts))
            out.append(Chem.MolToSmiles(rng.choice(isomers)))
            if len(out) >= limit:
                break
    return out


def stereo_lines(path):
    out = []
    with open(path) as f:
        for line in f:
            if line.strip() and not line.startswith("#") and "@" in line:
                out.append(line.split()[0])
    return out


def library_labels(smiles, non_carbon, workdir, build):
    exe = os.path.join(workdir, "cip_labels")
    subprocess.run(["g++", "-std=c++17", "-O1", "-I" + os.path.join(ROOT, "include"),
                    "-I" + os.path.join(ROOT, "platform", "include"), os.path.join(ROOT, "tools", "cip_labels.cpp"),
                    "-L" + build, "-lzymmodel", "-Wl,-rpath," + build,
                    "-o", exe], check=True)
    args = [exe] + (["--non-carbon"] if non_carbon else [])
    done = subprocess.run(args, input="\n".join(smiles) + "\n", capture_output=True, text=True, check=True)
    path = os.path.join(workdir, "conformers.sdf")
    with open(path, "w") as f:
        f.write(done.stdout)
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--non-carbon", action="store_true", help="label N, P, S centres too")
    ap.add_argument("--out", default="/tmp/cip_compare")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder of the library")
    ap.add_argument("--random", type=int, default=300, help="NCI molecules with random configurations")
    ap.add_argument("--extra", action="append", default=[], help="a file of more stereo SMILES, one a line")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    rng = random.Random(20261219)
    smiles = stereo_lines(os.path.join(ROOT, "tests", "data", "smiles200.smi")) + skeleton_isomers()
    smiles += random_isomers("/usr/share/RDKit/Data/NCI/first_5K.smi", a.random, rng)
    for path in a.extra:
        smiles += stereo_lines(path)
    sdf = library_labels(smiles, a.non_carbon, a.out, os.path.abspath(a.build))

    centres = agree = 0
    molecules = 0
    disagreements = []
    for mol in Chem.SDMolSupplier(sdf, removeHs=False, sanitize=False):
        if mol is None or mol.HasProp("error") or mol.GetNumAtoms() == 0:
            continue
        try:
            Chem.SanitizeMol(mol)
        except Exception:
            continue
        molecules += 1
        ours = {}
        for item in mol.GetProp("zym_cip").split():
            i, code = item.split(":")
            ours[int(i)] = code
        Chem.AssignStereochemistryFrom3D(mol)
        rdCIPLabeler.AssignCIPLabels(mol)
        theirs = {at.GetIdx(): at.GetProp("_CIPCode") for at in mol.GetAtoms() if at.HasProp("_CIPCode")}
        for i in sorted(set(ours) | set(theirs)):
            at = mol.GetAtomWithIdx(i)
            if not a.non_carbon and at.GetAtomicNum() != 6:
                continue
            centres += 1
            if ours.get(i) == theirs.get(i):
                agree += 1
            else:
                disagreements.append((mol.GetProp("_Name"), i, at.GetSymbol(), ours.get(i, "-"), theirs.get(i, "-")))
    print(f"{molecules} molecules, {centres} labelled centres, {agree} agree, {len(disagreements)} disagree")
    for name, i, sym, o, t in disagreements:
        print(f"  {name}  atom {i} ({sym}): library {o}, rdCIPLabeler {t}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
