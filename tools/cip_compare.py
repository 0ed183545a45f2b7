#!/usr/bin/python3
"""Hand-run check of the library's R/S from coordinates against RDKit's CIP labeller.

RDKit serves only as a reference calculator here; nothing in the build uses it.
Run with Debian's /usr/bin/python3 (python3-rdkit) from the source folder after a
build:

    /usr/bin/python3 tools/cip_compare.py [--non-carbon] [--out DIR]

The molecules: the stereo SMILES of tests/data/smiles200.smi, a set of sugars,
polyols and textbook centres written here (every stereoisomer of each skeleton),
NCI molecules from rdkit-data whose open centres get one configuration drawn at
random (fixed seed), the EGFR ligands of rdkit-data with the configurations of
their 3D structures, substituted fused and bridged ring systems (every
stereoisomer), and the stereo SMILES of any --extra files. tools/cip_labels.cpp, compiled against build/libzymmodel.so,
makes one conformer of each with the library and records its labels from the
coordinates; RDKit reads the same coordinates, perceives the centres from 3D and
labels them with rdCIPLabeler. Every disagreement is listed with its reason where
the script can tell it: RDKit's labels of the drawn SMILES serve as a third
opinion.
"""
import argparse
import os
import random
import subprocess
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem, rdCIPLabeler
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


# Fused and bridged ring systems; each carbon with a hydrogen in turn carries an
# OH, CH3 or Cl, and every stereoisomer is taken.
RING_SYSTEMS = [
    "C1CC2CCC1C2", "C1CC2CC1C2", "C1CC2CCC1CC2", "C1CC2CC(C1)C2", "C1CC2CCCC1C2", "C1CC2CCC(C1)C2",
    "C12CC1CC2", "C1CC2(C1)CC2", "C1CC2CCC12", "C1CCC2CC2C1", "C1CC2CC1CC2C", "C1C2CC3CC1CC(C2)C3",
    "C1CC2CC3CCC1C3C2", "C1CC2CCC1C2C", "C1CC2CCCC(C1)C2",
]


def ring_isomers():
    opts = StereoEnumerationOptions(onlyUnassigned=True, unique=True)
    out = set()
    for s in RING_SYSTEMS:
        ring = Chem.MolFromSmiles(s)
        for atom in ring.GetAtoms():
            if atom.GetTotalNumHs() == 0:
                continue
            for z in (8, 6, 17):
                rw = Chem.RWMol(ring)
                k = rw.AddAtom(Chem.Atom(z))
                rw.AddBond(atom.GetIdx(), k, Chem.BondType.SINGLE)
                mol = rw.GetMol()
                Chem.SanitizeMol(mol)
                for iso in EnumerateStereoisomers(mol, options=opts):
                    smi = Chem.MolToSmiles(iso)
                    if "@" in smi:
                        out.add(smi)
    return sorted(out)


def sd_isomers(path):
    out = []
    for mol in Chem.SDMolSupplier(path):
        if mol is None:
            continue
        Chem.AssignStereochemistryFrom3D(mol)
        smi = Chem.MolToSmiles(mol)
        if "@" in smi:
            out.append(smi)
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
    exe = compile_helper(workdir, build)
    args = [exe] + (["--non-carbon"] if non_carbon else [])
    done = subprocess.run(args, input="\n".join(smiles) + "\n", capture_output=True, text=True, check=True)
    path = os.path.join(workdir, "conformers.sdf")
    with open(path, "w") as f:
        f.write(done.stdout)
    return path


def compile_helper(workdir, build):
    exe = os.path.join(workdir, "cip_labels")
    subprocess.run(["g++", "-std=c++17", "-O1", "-I" + os.path.join(ROOT, "include"),
                    "-I" + os.path.join(ROOT, "platform", "include"), os.path.join(ROOT, "tools", "cip_labels.cpp"),
                    "-L" + build, "-lzymmodel", "-Wl,-rpath," + build, "-o", exe], check=True)
    return exe


def compare_on_rdkit_coordinates(smiles, non_carbon, workdir, build):
    """Both label one RDKit embedding of each molecule: the library's conformers
    play no part. Answers (centres, agree, disagreements)."""
    lines, mols = [], []
    for smi in smiles:
        mol = Chem.MolFromSmiles(smi)
        if mol is None:
            continue
        mol = Chem.AddHs(mol)
        if AllChem.EmbedMolecule(mol, randomSeed=20261219) != 0:
            continue
        text = Chem.MolToSmiles(mol, canonical=False)
        order = [int(x) for x in mol.GetProp("_smilesAtomOutputOrder").strip("[],").split(",")]
        pos = mol.GetConformer()
        coords = " ".join("%.4f %.4f %.4f" % tuple(pos.GetAtomPosition(i)) for i in order)
        lines.append(text + "\t" + coords)
        Chem.AssignStereochemistryFrom3D(mol)
        rdCIPLabeler.AssignCIPLabels(mol)
        mols.append((smi, mol, order))
    exe = compile_helper(workdir, build)
    args = [exe, "--coordinates"] + (["--non-carbon"] if non_carbon else [])
    done = subprocess.run(args, input="\n".join(lines) + "\n", capture_output=True, text=True, check=True)
    records = done.stdout.split("$$$$\n")
    centres = agree = 0
    disagreements = []
    for (smi, mol, order), record in zip(mols, records):
        if "> <zym_cip>" not in record:
            continue
        labels = record.split("> <zym_cip>\n")[1].split("\n")[0].split()
        ours = {order[int(x.split(":")[0])]: x.split(":")[1] for x in labels}
        theirs = {at.GetIdx(): at.GetProp("_CIPCode") for at in mol.GetAtoms() if at.HasProp("_CIPCode")}
        for i in sorted(set(ours) | set(theirs)):
            if not non_carbon and mol.GetAtomWithIdx(i).GetAtomicNum() != 6:
                continue
            centres += 1
            if ours.get(i) == theirs.get(i):
                agree += 1
            else:
                disagreements.append((smi, i, ours.get(i, "-"), theirs.get(i, "-")))
    return centres, agree, disagreements


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--non-carbon", action="store_true", help="label N, P, S centres too")
    ap.add_argument("--out", default="/tmp/cip_compare")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder of the library")
    ap.add_argument("--random", type=int, default=2000, help="NCI molecules with random configurations")
    ap.add_argument("--rdkit-coordinates", action="store_true",
                    help="label RDKit's embedding of each molecule, not the library's conformer")
    ap.add_argument("--spellings", type=int, default=0,
                    help="also write each molecule in this many random atom orders")
    ap.add_argument("--extra", action="append", default=[], help="a file of more stereo SMILES, one a line")
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    rng = random.Random(20261219)
    smiles = stereo_lines(os.path.join(ROOT, "tests", "data", "smiles200.smi")) + skeleton_isomers()
    smiles += random_isomers("/usr/share/RDKit/Data/NCI/first_5K.smi", a.random, rng)
    smiles += sd_isomers("/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf") + ring_isomers()
    for path in a.extra:
        smiles += stereo_lines(path)
    if a.spellings:
        spelt = []
        for smi in smiles:
            mol = Chem.MolFromSmiles(smi)
            if mol is None:
                continue
            for k in range(a.spellings):
                order = list(range(mol.GetNumAtoms()))
                rng.shuffle(order)
                spelt.append(Chem.MolToSmiles(Chem.RenumberAtoms(mol, order), canonical=False))
        smiles += spelt
    if a.rdkit_coordinates:
        centres, agree, disagreements = compare_on_rdkit_coordinates(smiles, a.non_carbon, a.out,
                                                                      os.path.abspath(a.build))
        print(f"RDKit's coordinates: {centres} labelled centres, {agree} agree, {len(disagreements)} disagree")
        for smi, i, o, t in disagreements:
            print(f"  {smi}  atom {i}: library {o}, rdCIPLabeler {t}")
        return 0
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
        # RDKit's labels of the input SMILES, on the same atoms: the heavy atoms
        # of the record come in the order of the SMILES.
        drawn = {}
        parsed = Chem.MolFromSmiles(mol.GetProp("_Name"))
        heavy = [at.GetIdx() for at in mol.GetAtoms() if at.GetAtomicNum() > 1]
        if parsed is not None and parsed.GetNumAtoms() == len(heavy):
            rdCIPLabeler.AssignCIPLabels(parsed)
            drawn = {heavy[at.GetIdx()]: at.GetProp("_CIPCode") for at in parsed.GetAtoms() if at.HasProp("_CIPCode")}
        for i in sorted(set(ours) | set(theirs)):
            at = mol.GetAtomWithIdx(i)
            if not a.non_carbon and at.GetAtomicNum() != 6:
                continue
            centres += 1
            if ours.get(i) == theirs.get(i):
                agree += 1
                continue
            o, t = ours.get(i, "-"), theirs.get(i, "-")
            if o == "-" and t in ("r", "s"):
                why = "r/s centre not reached: the pseudo-asymmetric pass runs after two R/S centres only"
            elif o == drawn.get(i, "-") and o != "-":
                why = "the library's label is RDKit's own for the drawn SMILES: RDKit reads the 3D centre otherwise"
            else:
                why = "unexplained"
            disagreements.append((mol.GetProp("_Name"), i, at.GetSymbol(), o, t, why))
    print(f"{molecules} molecules, {centres} labelled centres, {agree} agree, {len(disagreements)} disagree")
    # An r/s centre between R/S neighbours that RDKit reads otherwise from the 3D
    # structure takes the opposite label with them.
    misread = {d[0] for d in disagreements if d[5].startswith("the library's label is RDKit's own")}
    for k, d in enumerate(disagreements):
        if d[5] == "unexplained" and d[0] in misread and d[3] in ("r", "s") and d[4] in ("r", "s"):
            disagreements[k] = d[:5] + ("follows from the neighbouring R/S centres that RDKit reads otherwise",)
    reasons = {}
    for d in disagreements:
        reasons[d[5]] = reasons.get(d[5], 0) + 1
    for why, count in sorted(reasons.items(), key=lambda x: -x[1]):
        print(f"  {count}: {why}")
    for name, i, sym, o, t, why in disagreements:
        print(f"  {name}  atom {i} ({sym}): library {o}, rdCIPLabeler {t} ({why})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
