#!/usr/bin/python3
"""Checks the stereo of the SMILES that zym_smiles writes against a reference reader.

Run by hand, with the Python that has RDKit (/usr/bin/python3), after a build:

    /usr/bin/python3 tools/check_stereo_smiles.py [file.smi ...]

For every molecule of the files (default: tests/data/smiles200.smi) it compares the
reference reader's canonical isomeric SMILES of the input with that of the text
zym_smiles writes, and reads that text back with zym_smiles, which must write it
again unchanged. With --spellings N it also writes N random spellings of every
molecule, has zym_smiles read each, and checks that the spellings of one molecule
give one text and different stereoisomers different texts. --write-spellings FILE
stores such spellings (the test data of the canonical-stereo tests).

Nothing in the build, the library or the tests runs this script.
"""
import argparse
import os
import subprocess
import sys

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_smi(path):
    for line in open(path):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = line.split(None, 1)
        yield parts[0], parts[1] if len(parts) > 1 else ""


def run_zym(program, texts):
    """The first word of each output line of zym_smiles, or None for a refused line."""
    out = subprocess.run([program], input="".join(t + " x\n" for t in texts), capture_output=True, text=True,
                         check=True).stdout.splitlines()
    if len(out) != len(texts):
        sys.exit("zym_smiles wrote %d lines for %d inputs" % (len(out), len(texts)))
    # A line the program could not read is echoed with the reason after ": ".
    return [None if ": " in line else line.split(" ", 1)[0] for line in out]


def canonical(text):
    m = Chem.MolFromSmiles(text)
    return Chem.MolToSmiles(m) if m else None


def ambiguous_start(spelling):
    """Whether the text starts at a stereo centre with three neighbours: where its
    fourth, implicit neighbour stands is read differently by different readers."""
    m = Chem.MolFromSmiles(spelling)
    a = m.GetAtomWithIdx(0)
    return a.GetChiralTag() != Chem.ChiralType.CHI_UNSPECIFIED and a.GetTotalDegree() == 3


def random_spellings(text, n):
    """Up to n different random spellings that the reference reader reads back into
    the same stereoisomer (its random writer does not always manage that)."""
    m = Chem.MolFromSmiles(text)
    ref = Chem.MolToSmiles(m)
    found = []
    for s in Chem.MolToRandomSmilesVect(m, 50 * n, randomSeed=2026):
        if len(found) == n:
            break
        if s not in found and canonical(s) == ref and not ambiguous_start(s):
            found.append(s)
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("files", nargs="*", default=[os.path.join(ROOT, "tests/data/smiles200.smi")])
    ap.add_argument("--program", default=os.path.join(ROOT, "build/examples/zym_smiles"))
    ap.add_argument("--spellings", type=int, default=0)
    ap.add_argument("--write-spellings")
    ap.add_argument("--only-stereo", action="store_true", help="molecules with stereo marks only")
    args = ap.parse_args()

    mols = []
    for f in args.files:
        for text, name in read_smi(f):
            if args.only_stereo and not any(c in text for c in "@/\\"):
                continue
            if canonical(text) is not None:
                mols.append((text, name))
    ours = run_zym(args.program, [t for t, _ in mols])
    again = run_zym(args.program, [o or "C" for o in ours])
    bad = 0
    for (text, name), o, a in zip(mols, ours, again):
        ref = canonical(text)
        got = canonical(o) if o else None
        if got != ref or a != o:
            bad += 1
            print("DIFFER %s %s\n  ours %s\n  back %s\n  ref  %s\n  refo %s" % (name, text, o, a, ref, got))
    print("%d molecules, %d with a different stereoisomer or text on reading back" % (len(mols), bad))

    if args.spellings or args.write_spellings:
        n = args.spellings or 20
        rows = []
        for text, name in mols:
            for s in random_spellings(text, n):
                rows.append((name, canonical(text), s))
        texts = run_zym(args.program, [s for _, _, s in rows])
        by_isomer = {}
        for (name, ref, s), t in zip(rows, texts):
            by_isomer.setdefault(ref, set()).add(t)
        split = [r for r, ts in by_isomer.items() if len(ts) != 1]
        owners = {}
        for r, ts in by_isomer.items():
            for t in ts:
                owners.setdefault(t, set()).add(r)
        merged = [t for t, rs in owners.items() if len(rs) != 1]
        print("%d spellings of %d stereoisomers: %d isomers with more than one text, %d texts shared by isomers"
              % (len(rows), len(by_isomer), len(split), len(merged)))
        for r in split:
            print("SPLIT", r, sorted(by_isomer[r], key=str))
        if args.write_spellings:
            with open(args.write_spellings, "w") as out:
                out.write("# Random standard spellings of the stereoisomers of stereoisomers.smi, up to %d of\n"
                          "# each: the isomer's name, then one spelling. Written by\n"
                          "#     tools/check_stereo_smiles.py tests/data/stereoisomers.smi --write-spellings FILE\n"
                          "# which keeps only spellings that a reference reader reads back into their isomer\n"
                          "# and that do not start at a three-bonded stereo centre.\n" % n)
                for name, _, s in rows:
                    out.write("%s %s\n" % (name, s))
    return 0


if __name__ == "__main__":
    sys.exit(main())
