#!/usr/bin/python3
"""Counts the amide and ester forms of the conformers in an SD file (run by hand).

    grep -v '^#' tests/data/drugs.txt | awk 'NF>=2{print $2, $1}' > drugs.smi
    build/examples/zym_conformers -n 50 -o out.sdf drugs.smi
    /usr/bin/python3 tools/amide_ester_check.py out.sdf [-v]

For every conformer, every acyclic secondary amide, urea or carbamate C(=O)-N(H)-R
is trans (Z) when the O=C-N-H dihedral is beyond 90 degrees, else cis; every acyclic
ester C(=O)-O-C is Z when the O=C-O-C dihedral is within 90 degrees, else E; every
carboxylic acid C(=O)-O-H is syn when O=C-O-H is within 90 degrees, else anti.
Prints the counts of instances (group x conformer) per form; -v lists each
cis amide, E ester and anti acid with its molecule and conformer number.
"""
import sys

from rdkit import Chem
from rdkit.Chem import rdMolTransforms

AMIDE = Chem.MolFromSmarts("[OX1]=[CX3]-!@[NX3;H1]-[#6,#7,#8]")
ESTER = Chem.MolFromSmarts("[OX1]=[CX3]-!@[OX2]-[#6]")
ACID = Chem.MolFromSmarts("[OX1]=[CX3]-!@[OX2;H1]")


def dihedral(conf, a, b, c, d):
    return abs(rdMolTransforms.GetDihedralDeg(conf, a, b, c, d))


def hydrogen_of(mol, n):
    for nb in mol.GetAtomWithIdx(n).GetNeighbors():
        if nb.GetAtomicNum() == 1:
            return nb.GetIdx()
    return None


def main():
    args = [a for a in sys.argv[1:] if a != "-v"]
    verbose = "-v" in sys.argv[1:]
    if len(args) != 1:
        sys.exit(__doc__)
    counts = {"amide trans": 0, "amide cis": 0, "ester Z": 0, "ester E": 0, "acid syn": 0, "acid anti": 0}
    conformers = 0
    for mol in Chem.SDMolSupplier(args[0], removeHs=False, sanitize=True):
        if mol is None:
            continue
        conformers += 1
        conf = mol.GetConformer()
        name = mol.GetProp("_Name")
        number = mol.GetProp("conformer") if mol.HasProp("conformer") else "?"
        seen = set()
        for o, c, n, _ in mol.GetSubstructMatches(AMIDE):
            if (c, n) in seen:
                continue
            seen.add((c, n))
            h = hydrogen_of(mol, n)
            angle = dihedral(conf, o, c, n, h)
            form = "amide trans" if angle > 90 else "amide cis"
            counts[form] += 1
            if verbose and form == "amide cis":
                print(f"{name} #{number}: cis amide C{c}-N{n}, O=C-N-H {angle:.0f}")
        seen.clear()
        for o, c, e, r in mol.GetSubstructMatches(ESTER):
            if (c, e) in seen:
                continue
            seen.add((c, e))
            angle = dihedral(conf, o, c, e, r)
            form = "ester Z" if angle < 90 else "ester E"
            counts[form] += 1
            if verbose and form == "ester E":
                print(f"{name} #{number}: E ester C{c}-O{e}, O=C-O-C {angle:.0f}")
        for o, c, e in mol.GetSubstructMatches(ACID):
            h = hydrogen_of(mol, e)
            angle = dihedral(conf, o, c, e, h)
            form = "acid syn" if angle < 90 else "acid anti"
            counts[form] += 1
            if verbose and form == "acid anti":
                print(f"{name} #{number}: anti acid C{c}-O{e}, O=C-O-H {angle:.0f}")
    print(f"conformers {conformers}")
    for key, value in counts.items():
        print(f"{key:12s} {value}")


if __name__ == "__main__":
    main()
