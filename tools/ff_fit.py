#!/usr/bin/python3
"""Fits the MMFF94-derived records of the default force field (hand-run, needs
python3-rdkit and the probe of tools/ff_probe.sh; never part of the build or of CI).
Writes tools/ff_fitted.tsv, which tools/gen_ffparams.py reads.

Training set: tests/data/drugs.txt and tools/ff_groups.smi. For every molecule the
library's conformer program writes a few conformers; each is relaxed in MMFF94 and
every bonded term is put under the key of the file's atom types its atoms take (the
probe prints each atom's typing properties and each bond's order as the parameter
search sees them):

  bonds     r0 := mean MMFF94-minimised length, c1 := mean MMFF94 kb converted
            (E = 143.9325 kb/2 dr^2 kcal/mol/A^2 -> c1 dr^2 J/mol/pm^2);
  angles    theta0 := mean minimised angle, c1 := mean ka converted
            (E = 0.043844 ka/2 dtheta^2 kcal/mol/deg^2 -> c1 dtheta^2 J/mol/rad^2);
  torsions  MMFF94's V1, V2, V3 per dihedral, 0.5 V (1 +- cos n phi) is the file's
            form: the record's coefficient is 0.5 V x the number of dihedrals of the
            central bond (the engine divides the record among them); a record for
            the two central types with wild ends holds the mean over the bond's
            dihedrals, and records with all four types are written where they
            differ from it;
  out-of-plane  koop per arrangement summed over the three arrangements
            (0.043844 koop/2 chi^2 kcal/mol/deg^2 each -> c1 = 3 x, J/mol/rad^2);
  van der Waals  radius := half the mean MMFF94 R*ii, depth := -mean epsilon_ii.

With --refine the reference lengths and angles are moved by the mean difference
between the default force field's minima (from the MMFF94 minima, probe "min",
with the file named by --par) and MMFF94's, per key: the terms our file lacks
(charges, stretch-bend) shift its minima, and the reference values take that up.

    /usr/bin/python3 tools/ff_fit.py [-n 4] [--refine --par data/zymff.par]
"""

import argparse
import collections
import math
import os
import statistics
import subprocess
import sys
import tempfile

from rdkit import Chem, RDLogger
from rdkit.Chem import rdMolTransforms
from rdkit.Chem import rdForceFieldHelpers as ffh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ff_compare  # noqa: E402
import gen_ffparams as gen  # noqa: E402

RDLogger.DisableLog("rdApp.*")
ROOT = gen.ROOT
KCAL = gen.KCAL
PROBE = os.path.join(ROOT, "build", "ff_probe")
# The largest move of a reference length by one refinement (pm): a bond our other
# terms stretch or squeeze by more is left for them to mend, not hidden in its length.
MAX_BOND_SHIFT = 1.0


def probe(mode, records, par=None):
    text = []
    for smi, name, pts in records:
        text.append("%s %s\n%d\n" % (smi, name, len(pts)))
        text.extend("%.5f %.5f %.5f\n" % p for p in pts)
    with tempfile.TemporaryDirectory() as tmp:
        out = subprocess.run([PROBE, mode], input="".join(text), capture_output=True, text=True,
                             check=True, env=ff_compare.settings_env(tmp, par)).stdout
    return out.splitlines()


def read_types(mols):
    """name -> (per-atom property tuples, {(i, j): order})"""
    lines = probe("types", [(s, n, []) for s, n in mols])
    out, k = {}, 0
    while k < len(lines):
        name, count = lines[k].split()[0], lines[k].split()[1]
        if count == "FAILED":
            k += 1
            continue
        count = int(count)
        props = [tuple(int(x) for x in lines[k + 1 + i].split()[2:]) for i in range(count)]
        k += 1 + count
        orders = {}
        while k < len(lines) and lines[k].startswith("b "):
            _, i, j, o = lines[k].split()
            orders[(int(i), int(j))] = orders[(int(j), int(i))] = int(o)
            k += 1
        out[name] = (props, orders)
    return out


def class_of(p):
    """The file type an atom of these properties takes (ring types for 3- and
    4-membered rings), or None."""
    g, z, h, c, ring, _ = p
    for cl in gen.ALL_CLASSES:
        if (cl.group, cl.z, cl.hyb, cl.conj) == (g, z, h, c) and cl.ring == (ring if ring in (3, 4) else 0):
            return cl.name
    for cl in gen.CLASSES:
        if (cl.group, cl.z, cl.hyb, cl.conj) == (g, z, h, c) and cl.ring == 0:
            return cl.name
    return None


def small_ring_atom(p, name):
    return p[4] in (3, 4) and gen.BY_NAME[name].ring == 0


def canon_bond(a, b, order):
    return (a, b, order) if gen.BY_NAME[a].disc >= gen.BY_NAME[b].disc else (b, a, order)


def canon_angle(a, c, b):
    return (a, c, b) if gen.BY_NAME[a].disc >= gen.BY_NAME[b].disc else (b, c, a)


def canon_dihed(t, order):
    d = [gen.BY_NAME[x].disc if x != gen.WILD else 0 for x in t]
    t = list(t)
    if d[1] < d[2] or (d[1] == d[2] and d[0] < d[3]):
        t.reverse()
    return tuple(t) + (order,)


def harvest(mols, n):
    """Training instances from conformers of the rule-derived file (a fixed start,
    whatever the fitted table holds), each relaxed in MMFF94."""
    types = read_types(mols)
    with tempfile.TemporaryDirectory() as tmp:
        start = os.path.join(tmp, "rules.par")
        with open(start, "w") as f:
            f.write(gen.render(fitted=False))
        confs = ff_compare.run_ours(os.path.join(ROOT, "build", "examples", "zym_conformers"), mols, n, start)
    bonds, angles = collections.defaultdict(list), collections.defaultdict(list)
    diheds, generic, oopls = collections.defaultdict(list), collections.defaultdict(list), collections.defaultdict(list)
    vdws = collections.defaultdict(list)
    relaxed = []
    for smi, name in mols:
        if name not in types or name not in confs:
            continue
        props, orders = types[name]
        cls = [class_of(p) for p in props]
        for m in confs[name]:
            ref = Chem.Mol(m)
            mp = ffh.MMFFGetMoleculeProperties(ref)
            if mp is None:
                break
            ff = ffh.MMFFGetMoleculeForceField(ref, mp)
            ff.Minimize(maxIts=5000)
            conf = ref.GetConformer()
            for i in range(ref.GetNumAtoms()):
                if cls[i] is not None:
                    r_star, eps = mp.GetMMFFVdWParams(i, i)[:2]
                    vdws[cls[i]].append((50.0 * r_star, eps))
            relaxed.append((smi, name, [tuple(conf.GetAtomPosition(i)) for i in range(ref.GetNumAtoms())], ref, cls,
                            props, orders))
            for bond in ref.GetBonds():
                i, j = bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()
                if cls[i] is None or cls[j] is None:
                    continue
                kb = mp.GetMMFFBondStretchParams(ref, i, j)[1]
                key = canon_bond(cls[i], cls[j], orders.get((i, j), 1))
                bonds[key].append((100.0 * rdMolTransforms.GetBondLength(conf, i, j), kb))
            for centre in ref.GetAtoms():
                j = centre.GetIdx()
                nb = [x.GetIdx() for x in centre.GetNeighbors()]
                if cls[j] is None or gen.BY_NAME[cls[j]].role not in ("sp3", "sp2") or small_ring_atom(props[j], cls[j]):
                    continue
                for p in range(len(nb)):
                    for q in range(p + 1, len(nb)):
                        i, k = nb[p], nb[q]
                        if cls[i] is None or cls[k] is None:
                            continue
                        params = mp.GetMMFFAngleBendParams(ref, i, j, k)
                        if params is None:
                            continue
                        key = canon_angle(cls[i], cls[j], cls[k])
                        angles[key].append((rdMolTransforms.GetAngleDeg(conf, i, j, k), params[1]))
                if len(nb) == 3 and gen.BY_NAME[cls[j]].oopl is not None:
                    a, b, c = nb
                    koop = mp.GetMMFFOopBendParams(ref, a, j, b, c)
                    if koop is not None:
                        oxygen = [cls[x] for x in nb if cls[x] in ("O_2", "O-_2")]
                        oopls[(cls[j], oxygen[0] if oxygen else gen.WILD)].append(max(0.0, koop))
            for bond in ref.GetBonds():
                b, c = bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()
                if cls[b] is None or cls[c] is None:
                    continue
                if gen.BY_NAME[cls[b]].role not in ("sp3", "sp2") or gen.BY_NAME[cls[c]].role not in ("sp3", "sp2"):
                    continue
                if bond.IsInRingSize(3):
                    continue
                ob = [x.GetIdx() for x in ref.GetAtomWithIdx(b).GetNeighbors() if x.GetIdx() != c]
                oc = [x.GetIdx() for x in ref.GetAtomWithIdx(c).GetNeighbors() if x.GetIdx() != b]
                nd = len(ob) * len(oc)
                if nd == 0:
                    continue
                order = orders.get((b, c), 1)
                total = [0.0, 0.0, 0.0]
                for a in ob:
                    for d in oc:
                        v = mp.GetMMFFTorsionParams(ref, a, b, c, d)
                        if v is None or cls[a] is None or cls[d] is None:
                            continue
                        v = v[1:]
                        total = [t + x for t, x in zip(total, v)]
                        diheds[canon_dihed((cls[a], cls[b], cls[c], cls[d]), order)].append(
                            [0.5 * x * KCAL * nd for x in v])
                generic[canon_dihed((gen.WILD, cls[b], cls[c], gen.WILD), order)].append(
                    [0.5 * x * KCAL for x in total])
    return bonds, angles, diheds, generic, oopls, vdws, relaxed


def refine_shifts(relaxed, par):
    """Per bond and angle key: mean (ours - MMFF94) after minimising in our force field
    from the MMFF94 minimum."""
    lines = probe("min", [(s, n, pts) for s, n, pts, *_ in relaxed], par)
    k, idx = 0, 0
    dbond, dangle = collections.defaultdict(list), collections.defaultdict(list)
    while k < len(lines) and idx < len(relaxed):
        smi, name, pts, ref, cls, props, orders = relaxed[idx]
        idx += 1
        head = lines[k].split()
        if "FAILED" in head:
            k += 1
            continue
        ours = [tuple(float(x) for x in lines[k + 1 + i].split()) for i in range(len(pts))]
        k += 1 + len(pts)

        def dist(p, q):
            return 100.0 * math.dist(p, q)

        def ang(p, c, q):
            u = [a - b for a, b in zip(p, c)]
            v = [a - b for a, b in zip(q, c)]
            cosv = sum(a * b for a, b in zip(u, v)) / math.sqrt(sum(a * a for a in u) * sum(b * b for b in v))
            return math.degrees(math.acos(max(-1.0, min(1.0, cosv))))
        for bond in ref.GetBonds():
            i, j = bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()
            if cls[i] and cls[j]:
                dbond[canon_bond(cls[i], cls[j], orders.get((i, j), 1))].append(
                    dist(ours[i], ours[j]) - dist(pts[i], pts[j]))
        for centre in ref.GetAtoms():
            j = centre.GetIdx()
            nb = [x.GetIdx() for x in centre.GetNeighbors()]
            if cls[j] is None or small_ring_atom(props[j], cls[j]):
                continue
            for p in range(len(nb)):
                for q in range(p + 1, len(nb)):
                    i, kk = nb[p], nb[q]
                    if cls[i] and cls[kk]:
                        dangle[canon_angle(cls[i], cls[j], cls[kk])].append(
                            ang(ours[i], ours[j], ours[kk]) - ang(pts[i], pts[j], pts[kk]))
    return ({k: statistics.mean(v) for k, v in dbond.items()},
            {k: statistics.mean(v) for k, v in dangle.items()})


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("-n", type=int, default=4)
    ap.add_argument("--refine", action="store_true")
    ap.add_argument("--par", default=os.path.join(ROOT, "data", "zymff.par"))
    ap.add_argument("-o", "--output", default=os.path.join(ROOT, "tools", "ff_fitted.tsv"))
    args = ap.parse_args(argv)
    mols = ff_compare.read_smiles_files([os.path.join(ROOT, "tests", "data", "drugs.txt"),
                                         os.path.join(ROOT, "tools", "ff_groups.smi")])
    bonds, angles, diheds, generic, oopls, vdws, relaxed = harvest(mols, args.n)
    shift_b, shift_a = ({}, {})
    if args.refine:
        old = gen.read_fitted(args.output)
        shift_b, shift_a = refine_shifts(relaxed, args.par)
    else:
        old = None

    rows = []
    for key, v in sorted(bonds.items()):
        r0 = statistics.mean(x for x, _ in v)
        if old and ("bond",) + key in old:
            r0 = old[("bond",) + key][0] - max(-MAX_BOND_SHIFT, min(MAX_BOND_SHIFT, shift_b.get(key, 0.0)))
        c1 = 0.5 * 143.9325 * statistics.mean(k for _, k in v) * KCAL / 1.0e4
        rows.append(("bond",) + key + (round(r0, 2), round(c1, 4), len(v)))
    for key, v in sorted(angles.items()):
        t0 = statistics.mean(x for x, _ in v)
        if old and ("angle",) + key in old:
            t0 = old[("angle",) + key][0] - shift_a.get(key, 0.0)
        c1 = 0.5 * 0.043844 * statistics.mean(k for _, k in v) * (180.0 / math.pi) ** 2 * KCAL
        rows.append(("angle",) + key + (round(t0, 3), round(c1, 2), len(v)))
    for key, v in sorted(generic.items()):
        mean = [statistics.mean(x[i] for x in v) for i in range(3)]
        rows.append(("dihed",) + key + tuple(round(x, 2) for x in mean) + (len(v),))
        generic[key] = mean
    for key, v in sorted(diheds.items()):
        mean = [statistics.mean(x[i] for x in v) for i in range(3)]
        base = generic.get(canon_dihed((gen.WILD, key[1], key[2], gen.WILD), key[4]))
        if base is not None and max(abs(a - b) for a, b in zip(mean, base)) < 400.0:
            continue    # within 0.1 kcal/mol of the bond's mean: the wild record serves
        rows.append(("dihed",) + key + tuple(round(x, 2) for x in mean) + (len(v),))
    for key, v in sorted(oopls.items()):
        c1 = 3.0 * 0.5 * 0.043844 * statistics.mean(v) * (180.0 / math.pi) ** 2 * KCAL
        rows.append(("oopl",) + key + (round(c1, 2), len(v)))
    for key, v in sorted(vdws.items()):
        rows.append(("vdw", key, round(statistics.mean(r for r, _ in v), 3),
                     round(-statistics.mean(e for _, e in v) * KCAL, 3), len(v)))
    with open(args.output, "w") as f:
        f.write("# MMFF94-derived records of the default force field, written by tools/ff_fit.py\n")
        f.write("# bond A B order r0(pm) c1(J/mol/pm^2) n | angle A centre B theta0(deg) c1(J/mol/rad^2) n\n")
        f.write("# dihed A B C D order c1 c2 c3 (J/mol per bond) n | oopl centre end c1(J/mol/rad^2) n\n")
        f.write("# vdw type radius(pm, half the MMFF94 R*ii) depth(J/mol) n\n")
        for r in rows:
            f.write("\t".join(str(x) for x in r) + "\n")
    print("wrote %s: %d records" % (args.output, len(rows)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
