#!/usr/bin/env python3
"""Writes data/zymff.par, the default force-field parameter file of the library.

Two sources. The records of the types a training set of drug-like molecules holds
come from MMFF94 (T. A. Halgren, J. Comput. Chem. 1996, 17, 490-641): tools/ff_fit.py
(hand-run, with RDKit's MMFF94 as the reference calculator) averages MMFF94's force
constants, torsion barriers, out-of-plane constants and van der Waals radii and depths
per type of this file and takes the reference lengths and angles from MMFF94's minima,
and writes them to tools/ff_fitted.tsv, which this script reads (so that --check needs
no RDKit). On top of them: the torsion corrections of TORSION_CORRECTIONS, which give
back the amide, ester and acid preferences MMFF94 owes partly to its charges, and the
angles of ANGLE_OVERRIDES. Every other record, and every type's fall-back, comes from
the Universal Force Field,
    A. K. Rappe, C. J. Casewit, K. S. Colwell, W. A. Goddard III and W. M. Skiff,
    "UFF, a full periodic table force field for molecular mechanics and molecular
    dynamics simulations", J. Am. Chem. Soc. 1992, 114, 10024-10035.
Its published per-element parameters (table UFF_TYPES below) and its combination rules
(bond lengths with bond-order and electronegativity corrections, bond, angle, torsion
and inversion force constants, Lennard-Jones distances and well depths) give every
record, converted to the conventions of the parameter file:

    energies J/mol, lengths pm, angles radians;
    bond        E = c1 (r - r0)^2          c1 in J/mol/pm^2   (no factor 1/2)
    angle       E = c1 (theta - theta0)^2  c1 in J/mol/rad^2  (no factor 1/2)
    out-of-plane: the engine sums (c1/3)(w - w0)^2 over the three arrangements of the
                centre, w the angle of one bond with the plane of the other two
    linear bend E = c1 (1 + cos theta)     c1 in J/mol
    dihedral    the coefficient c[n-1] of period n is the total for the central bond
                (the engine divides it among the dihedrals of the bond); with phase 0
                an odd period gives c (1 + cos n phi), an even one c (1 - cos n phi);
                other phases go through the engine's general-phase form
    van der Waals: radius (pm), well depth (J/mol, negative), 0, and the type's
                valence radius (pm), the length contribution the default bond
                lengths add up when a bond has no record.

The conversions from the published forms (kcal/mol, Angstrom, E = k/2 (r - r0)^2 and
E = K/2 (theta - theta0)^2 about the minimum, torsions E = V/2 [1 - cos(n phi0) cos(n phi)]
per bond, inversion K (1 - cos w) shared among the three arrangements) are in the
functions below. 1 kcal = 4184 J.

Lengths that the published rule misses by several picometres for common groups (bonds
to hydrogen from N, O and S, C(sp3)-O, sulfonyl, phosphoryl and a few others) are
replaced by standard experimental lengths (table EXPERIMENTAL_LENGTHS); their force
constants still come from the rule.

Usage:
    tools/gen_ffparams.py              write data/zymff.par
    tools/gen_ffparams.py -o FILE      write FILE instead
    tools/gen_ffparams.py --check      exit 1 when data/zymff.par differs from what
                                       would be written (for CI)
"""

import argparse
import difflib
import math
import os
import sys
import tempfile

KCAL = 4184.0  # J per kcal

# --- published per-type values of the Universal Force Field ------------------------------
# label: (r1 valence radius A, theta0 deg, x1 nonbond distance A, D1 well depth kcal/mol,
#         Z1 effective charge, Vi sp3 torsional barrier kcal/mol, Uj sp2 torsional
#         constant kcal/mol, Xi GMP electronegativity)
UFF_TYPES = {
    "H_":    (0.354, 180.00, 2.886, 0.044, 0.712, 0.000, 0.00, 4.528),
    "B_3":   (0.838, 109.47, 4.083, 0.180, 1.755, 0.000, 2.00, 5.110),
    "B_2":   (0.828, 120.00, 4.083, 0.180, 1.755, 0.000, 2.00, 5.110),
    "C_3":   (0.757, 109.47, 3.851, 0.105, 1.912, 2.119, 2.00, 5.343),
    "C_R":   (0.729, 120.00, 3.851, 0.105, 1.912, 0.000, 2.00, 5.343),
    "C_2":   (0.732, 120.00, 3.851, 0.105, 1.912, 0.000, 2.00, 5.343),
    "C_1":   (0.706, 180.00, 3.851, 0.105, 1.912, 0.000, 2.00, 5.343),
    "N_3":   (0.700, 106.70, 3.660, 0.069, 2.544, 0.450, 2.00, 6.899),
    "N_R":   (0.699, 120.00, 3.660, 0.069, 2.544, 0.000, 2.00, 6.899),
    "N_2":   (0.685, 111.20, 3.660, 0.069, 2.544, 0.000, 2.00, 6.899),
    "N_1":   (0.656, 180.00, 3.660, 0.069, 2.544, 0.000, 2.00, 6.899),
    "O_3":   (0.658, 104.51, 3.500, 0.060, 2.300, 0.018, 2.00, 8.741),
    "O_R":   (0.680, 110.00, 3.500, 0.060, 2.300, 0.000, 2.00, 8.741),
    "O_2":   (0.634, 120.00, 3.500, 0.060, 2.300, 0.000, 2.00, 8.741),
    "F_":    (0.668, 180.00, 3.364, 0.050, 1.735, 0.000, 2.00, 10.874),
    "Si3":   (1.117, 109.47, 4.295, 0.402, 2.323, 1.225, 1.25, 4.168),
    "P_3+3": (1.101, 93.80, 4.147, 0.305, 2.863, 2.400, 1.25, 5.463),
    "P_3+5": (1.056, 109.47, 4.147, 0.305, 2.863, 2.400, 1.25, 5.463),
    "P_3+q": (1.056, 109.47, 4.147, 0.305, 2.863, 2.400, 1.25, 5.463),
    "S_3+2": (1.064, 92.10, 4.035, 0.274, 2.703, 0.484, 1.25, 6.928),
    "S_3+4": (1.049, 103.20, 4.035, 0.274, 2.703, 0.484, 1.25, 6.928),
    "S_3+6": (1.027, 109.47, 4.035, 0.274, 2.703, 0.484, 1.25, 6.928),
    "S_R":   (1.077, 92.20, 4.035, 0.274, 2.703, 0.000, 1.25, 6.928),
    "S_2":   (0.854, 120.00, 4.035, 0.274, 2.703, 0.000, 1.25, 6.928),
    "Cl":    (1.044, 180.00, 3.947, 0.227, 2.348, 0.000, 1.25, 8.564),
    "Br":    (1.192, 180.00, 4.189, 0.251, 2.519, 0.000, 0.70, 7.790),
    "I_":    (1.382, 180.00, 4.500, 0.339, 2.650, 0.000, 0.20, 6.822),
}

# Rule constants of the force field.
BOND_ORDER_LAMBDA = 0.1332     # bond-order correction r_BO = -lambda (ri + rj) ln(n)
FORCE_CONSTANT_G = 664.12      # k_ij = G Zi Zj / r_ij^3, and the angle rule
AMIDE_BOND_ORDER = 1.41        # C(sp2)-N(planar) single bond, the amide bond order
RESONANT_BOND_ORDER = 1.5      # aromatic bonds and the delocalised anion bonds
SP2_SP3_BARRIER = 1.0          # V of an sp2-sp3 single bond, period 6
GROUP16_SP3_BARRIER = {8: 2.0, 16: 6.8}   # V of sp3-sp3 bonds between group-16 atoms
INVERSION_K = 6.0              # sp2 carbon and nitrogen centres
INVERSION_K_CARBONYL = 50.0    # sp2 carbon bonded to a trigonal oxygen


# --- atom types of the file -----------------------------------------------------------------
class AtomClass:
    """One atom type of the file: the seven typing properties a molecule's atom gets
    (effective group, atomic number, hybridization field, conjugation field; no collapsed
    hydrogens, no ring), the published type it takes its values from, and what the
    generator needs to know to pair it with others."""

    def __init__(self, name, group, z, hyb, conj, uff, role, flags="", double=None,
                 theta0=None, partners=None, oopl=None, ring=0):
        self.name = name
        self.ring = ring                # smallest ring of a small-ring type, else 0
        self.group, self.z, self.hyb, self.conj = group, z, hyb, conj
        self.uff = uff                  # published type for its single bonds, angles, vdW
        self.double = double or uff     # published type for its double bonds
        self.role = role                # "sp3", "sp2", "sp" (linear), "term" (one neighbour)
        self.flags = set(flags.split())
        self.theta0 = theta0 if theta0 is not None else UFF_TYPES[uff][1]
        self.partners = set(partners.split()) if partners else None
        self.oopl = oopl                # inversion K at a three-connected trigonal centre
        self.disc = disc(group, z, hyb, conj, ring=ring)

    def has(self, flag):
        return flag in self.flags


def disc(group, z, hyb, conj, nh=0, ring=0, next_ring=0):
    """The packed discriminator of a type (fields that are not positive add nothing)."""
    d = 0
    for value, shift in ((group, 22), (z, 14), (hyb, 10), (conj, 8), (nh, 6)):
        if value > 0:
            d |= value << shift
    if ring > 0:
        d |= min(ring, 6) << 3
    if next_ring > 0:
        d |= min(next_ring, 6)
    return d


# Hybridization field = hybridisation class + 1 (1 s block and hydrogen, 2 halogens,
# 3 linear, 4 trigonal, 5 tetrahedral, 9 not classified); conjugation field 1 plain,
# 2 trigonal point group, 3 aromatic; the effective group is the group less the charge.
# Flags: sat   = heteroatom typed tetrahedral because no neighbour carries a multiple
#                bond, so it never bonds to an "unsat" type;
#        unsat = every atom of the type carries a multiple or aromatic bond that makes
#                a neighbouring heteroatom conjugated;
#        arom  = aromatic; ring = bonds only to aromatic types (furan O, thiophene S);
#        dbl / triple = can carry a double / triple bond;
#        res   = delocalised anion: its single bond has the resonant bond order.
CLASSES = [
    AtomClass("H", 1, 1, 1, 1, "H_", "term"),
    AtomClass("F", 17, 9, 2, 1, "F_", "term"),
    AtomClass("Cl", 17, 17, 2, 1, "Cl", "term"),
    AtomClass("Br", 17, 35, 2, 1, "Br", "term"),
    AtomClass("I", 17, 53, 2, 1, "I_", "term"),
    AtomClass("B_2", 13, 5, 4, 2, "B_2", "sp2", oopl=0.0),           # boronic acids, boranes
    AtomClass("B-_3", 14, 5, 4, 1, "B_3", "sp3"),                     # borate anion
    AtomClass("C_3", 14, 6, 5, 1, "C_3", "sp3"),
    AtomClass("C_2", 14, 6, 4, 2, "C_2", "sp2", "unsat dbl", oopl=INVERSION_K),
    AtomClass("C_ar", 14, 6, 4, 3, "C_R", "sp2", "unsat arom dbl", oopl=INVERSION_K),
    AtomClass("C_1", 14, 6, 3, 1, "C_1", "sp", "unsat dbl triple"),   # alkyne, nitrile, allene C
    AtomClass("Si_3", 14, 14, 5, 1, "Si3", "sp3"),
    AtomClass("N_3", 15, 7, 5, 1, "N_3", "sp3", "sat"),               # amine
    AtomClass("N_2", 15, 7, 4, 2, "N_R", "sp2", "dbl", double="N_2",  # amide, aniline, imine N
              oopl=INVERSION_K),
    AtomClass("N_ar", 15, 7, 4, 3, "N_R", "sp2", "unsat arom", oopl=INVERSION_K),
    AtomClass("N_1", 15, 7, 3, 1, "N_1", "term", "unsat triple", partners="C_1"),   # nitrile N
    AtomClass("N+_3", 14, 7, 5, 1, "N_3", "sp3", theta0=109.47),     # ammonium
    AtomClass("N+_ar", 14, 7, 4, 3, "N_R", "sp2", "unsat arom", oopl=INVERSION_K),  # pyridinium
    AtomClass("N+_2", 14, 7, 9, 2, "N_R", "sp2", "unsat dbl", oopl=INVERSION_K),   # nitro, iminium
    AtomClass("N_p", 15, 7, 4, 1, "N_R", "sp2", partners="H C_3 P_o"),  # N of a phosphoramide
    AtomClass("N+_1", 14, 7, 9, 1, "N_1", "sp", "dbl"),              # azide centre
    AtomClass("N-_1", 16, 7, 9, 2, "N_1", "term", "dbl", partners="N+_1"),  # azide end
    AtomClass("O_3", 16, 8, 5, 1, "O_3", "sp3", "sat"),               # alcohol, ether, water
    AtomClass("O_2", 16, 8, 4, 2, "O_R", "sp2", "dbl", double="O_2"),  # carbonyl; ester, phenol O
    AtomClass("O_ar", 16, 8, 4, 3, "O_R", "sp2", "unsat arom ring"),  # furan, oxazole O
    AtomClass("O_p", 16, 8, 4, 1, "O_3", "sp3", partners="P_o C_3 C_2 C_ar H"),  # phosphate ester O
    AtomClass("O-_2", 17, 8, 4, 2, "O_2", "term", "res",              # carboxylate, nitro, N-oxide O
              partners="C_2 C_ar N+_2 N+_ar N_2"),
    AtomClass("O-_3", 17, 8, 4, 1, "O_3", "term",                     # alkoxide, sulfonate, phosphate O
              partners="C_3 S_o S_o2 P_o N+_3 B_2 B-_3 Si_3"),
    AtomClass("S_3", 16, 16, 5, 1, "S_3+2", "sp3", "sat"),            # thiol, thioether
    AtomClass("S_2", 16, 16, 4, 2, "S_3+2", "sp2", "dbl", double="S_2"),  # aryl thioether, thione
    AtomClass("S_ar", 16, 16, 4, 3, "S_R", "sp2", "unsat arom ring"),     # thiophene S
    AtomClass("S_o", 16, 16, 9, 2, "S_3+4", "sp3", "dbl", oopl=0.0),  # sulfoxide
    AtomClass("S_o2", 16, 16, 9, 1, "S_3+6", "sp3", "dbl"),           # sulfone, sulfonamide
    AtomClass("P_3", 15, 15, 5, 1, "P_3+3", "sp3", "sat"),            # alkyl phosphine
    AtomClass("P_2", 15, 15, 4, 2, "P_3+3", "sp3", oopl=0.0),         # aryl phosphine
    AtomClass("P_o", 15, 15, 9, 1, "P_3+5", "sp3", "unsat dbl"),      # phosphate, phosphonate
    AtomClass("P+_3", 14, 15, 5, 1, "P_3+q", "sp3"),                  # phosphonium
]
# Atoms of three- and four-membered rings: their angles (and the bonds and dihedrals
# about them) are those of strained rings, so they have types of their own, with the
# smallest ring among their properties. They take only the MMFF94-derived records
# (tools/ff_fitted.tsv); a term without one finds the ring-free type's record by best
# match.
def ring_class(parent, ring):
    p = next(c for c in CLASSES if c.name == parent)
    return AtomClass("%sr%d" % (parent, ring), p.group, p.z, p.hyb, p.conj, p.uff, p.role,
                     " ".join(sorted(p.flags)), theta0=p.theta0, oopl=p.oopl, ring=ring)


RING_CLASSES = [ring_class(parent, ring) for parent, ring in (
    ("C_3", 3), ("C_3", 4), ("C_2", 3), ("C_2", 4), ("N_3", 3), ("N_3", 4), ("N_2", 4),
    ("O_3", 3), ("O_3", 4))]
ALL_CLASSES = CLASSES + RING_CLASSES
BY_NAME = {c.name: c for c in ALL_CLASSES}
WILD = "*"          # the wild type: every property 0, matches anything at a cost of 1

# Standard experimental lengths (pm) that replace the rule's length; each line says
# what the rule gives. Keys: the two types (any order) and the bond order.
EXPERIMENTAL_LENGTHS = {
    ("O_3", "H", 1): 96.0,      # alcohols, water (rule 99.0)
    ("O_2", "H", 1): 96.5,      # phenols, acids (rule 101.2)
    ("O_p", "H", 1): 96.5,      # phosphoric acid O-H (rule 99.0)
    ("N_3", "H", 1): 101.0,     # amines (rule 104.4)
    ("N_2", "H", 1): 101.0,     # amides, anilines (rule 104.3)
    ("N_ar", "H", 1): 100.0,    # pyrrole-type N-H (rule 104.3)
    ("N+_3", "H", 1): 103.0,    # ammonium (rule 104.4)
    ("N+_ar", "H", 1): 103.0,   # pyridinium (rule 104.3)
    ("N+_2", "H", 1): 103.0,    # iminium (rule 104.3)
    ("S_3", "H", 1): 134.0,     # thiols (rule 140.7)
    ("S_2", "H", 1): 134.0,     # thiophenols (rule 140.7)
    ("C_3", "O_3", 1): 143.0,   # alcohols, ethers (rule 139.4)
    ("C_3", "O_p", 1): 144.5,   # phosphate esters (rule 139.4)
    ("C_2", "O_2", 1): 134.0,   # esters, acids C(=O)-O (rule 139.1)
    ("C_ar", "O_ar", 4): 137.0,  # furan, oxazole (rule 131.2)
    ("N_ar", "O_ar", 4): 140.0,  # isoxazole N-O (rule 130.0)
    ("C_2", "S_2", 2): 166.0,   # thioamides, thioureas C=S (rule 143.3)
    ("S_o2", "O_2", 2): 143.5,  # sulfones, sulfonamides S=O (rule 150.2)
    ("S_o", "O_2", 2): 149.0,   # sulfoxides S=O (rule 152.2)
    ("S_o2", "N_3", 1): 163.0,  # sulfonamides S-N (rule 172.7)
    ("S_o2", "N_2", 1): 163.0,  # N-aryl and N-acyl sulfonamides (rule 172.6)
    ("S_o2", "O_3", 1): 157.5,  # sulfonate esters S-O(C) (rule 167.9)
    ("S_o2", "O-_3", 1): 146.0,  # sulfonates S-O- (rule 167.9)
    ("P_o", "O_2", 2): 148.0,   # phosphoryl P=O (rule 151.1)
    ("P_o", "O_p", 1): 159.0,   # phosphate esters P-O(C) (rule 169.1)
    ("P_o", "O-_3", 1): 151.0,  # phosphates P-O- (rule 169.1)
    ("N+_3", "C_3", 1): 149.0,  # alkylammonium C-N+ (rule 145.1)
    ("N+_2", "C_ar", 1): 147.0,  # nitroarenes C-N (rule 142.2)
    ("N+_2", "C_3", 1): 149.0,  # nitroalkanes C-N (rule 145.0)
    ("N+_2", "O-_2", 1): 122.0,  # nitro N-O (rule 125.6)
    ("N_3", "N_3", 1): 145.0,   # hydrazines (rule 140.0)
    ("O_3", "O_3", 1): 147.0,   # peroxides (rule 131.6)
    ("S_3", "S_3", 1): 204.0,   # disulfides (rule 212.8)
    ("S_2", "S_2", 1): 204.0,   # disulfides of thiocarbonyl groups (rule 212.8)
    ("C_ar", "S_2", 2): 167.0,  # ring thiones (rule 143.0)
    ("P_o", "N_p", 1): 165.0,   # phosphoramides P-N (rule 174.9)
    ("N_p", "H", 1): 101.0,     # phosphoramides N-H (rule 104.3)
    ("N+_1", "N-_1", 2): 114.0,  # azides, terminal N-N (rule 119.1)
    ("B_2", "O_3", 1): 137.0,   # boronic acids B-O (rule 146.0)
    ("Si_3", "O_3", 1): 164.0,  # silyl ethers Si-O (rule 171.6)
}

ORDER_SINGLE, ORDER_DOUBLE, ORDER_TRIPLE, ORDER_AROMATIC = 1, 2, 3, 4


# --- the published rules --------------------------------------------------------------------
def uff_length(label_i, label_j, bond_order):
    """Natural bond length (A): r_i + r_j + r_BO - r_EN."""
    ri, xi = UFF_TYPES[label_i][0], UFF_TYPES[label_i][7]
    rj, xj = UFF_TYPES[label_j][0], UFF_TYPES[label_j][7]
    r_bo = -BOND_ORDER_LAMBDA * (ri + rj) * math.log(bond_order)
    r_en = ri * rj * (math.sqrt(xi) - math.sqrt(xj)) ** 2 / (xi * ri + xj * rj)
    return ri + rj + r_bo - r_en


def uff_bond_k(label_i, label_j, r):
    """Bond force constant k_ij (kcal/mol/A^2), E = k/2 (r - r0)^2."""
    return FORCE_CONSTANT_G * UFF_TYPES[label_i][4] * UFF_TYPES[label_j][4] / r ** 3


def uff_angle_k(zi, zk, rij, rjk, theta0):
    """Angle force constant K_ijk (kcal/mol/rad^2), the curvature at theta0."""
    c = math.cos(theta0)
    rik2 = rij * rij + rjk * rjk - 2.0 * rij * rjk * c
    rik = math.sqrt(rik2)
    return (FORCE_CONSTANT_G / (rij * rjk)) * (zi * zk / rik ** 5) * (
        3.0 * rij * rjk * (1.0 - c * c) - rik2 * c)


def uff_linear_k(zi, zk, rij, rjk):
    """Linear angle force constant: the angle rule at theta0 = 180 degrees."""
    return uff_angle_k(zi, zk, rij, rjk, math.pi)


# --- bond orders and labels of a pair -------------------------------------------------------
def numeric_order(a, b, order):
    """Bond order the rules use for a record of the file's order code."""
    if order == ORDER_AROMATIC:
        return RESONANT_BOND_ORDER
    if order == ORDER_DOUBLE:
        return 2.0
    if order == ORDER_TRIPLE:
        return 3.0
    if a.has("res") or b.has("res"):
        return RESONANT_BOND_ORDER
    if {a.name, b.name} == {"C_2", "N_2"}:
        return AMIDE_BOND_ORDER
    return 1.0


def label_for(a, order):
    return a.double if order == ORDER_DOUBLE else a.uff


def typical_order(centre, end):
    """The order a bond between an angle's centre and one end usually has; used only to
    size the angle force constant, since angle records do not know their bonds."""
    if centre.has("arom") and end.has("arom"):
        return ORDER_AROMATIC
    if centre.role == "sp" and centre.has("triple") and end.has("triple"):
        return ORDER_TRIPLE
    if centre.role == "sp" and centre.has("dbl") and end.has("dbl"):
        return ORDER_DOUBLE     # allenes, ketenes, azides
    if end.name == "O_2" and centre.name in ("C_2", "S_o", "S_o2", "P_o", "N+_2"):
        return ORDER_DOUBLE     # carbonyl, sulfinyl, sulfonyl, phosphoryl, nitro oxygen
    return ORDER_SINGLE


def pair_length(a, b, order):
    return uff_length(label_for(a, order), label_for(b, order), numeric_order(a, b, order))


def compatible(a, b):
    """Whether typing can give two bonded atoms these two types."""
    if a.role == "term" and b.role == "term":
        return False
    for x, y in ((a, b), (b, a)):
        if x.partners is not None and y.name not in x.partners:
            return False
        if x.has("sat") and y.has("unsat"):
            return False
        if x.has("ring") and not y.has("arom"):
            return False
    return True


def bond_orders(a, b):
    orders = [ORDER_SINGLE]
    if a.has("dbl") and b.has("dbl"):
        orders.append(ORDER_DOUBLE)
    if a.has("triple") and b.has("triple"):
        orders.append(ORDER_TRIPLE)
    if a.has("arom") and b.has("arom"):
        orders.append(ORDER_AROMATIC)
    return orders


# --- records --------------------------------------------------------------------------------
def bond_records():
    out = []
    for i, a in enumerate(CLASSES):
        for b in CLASSES[i:]:
            if not compatible(a, b):
                continue
            for order in bond_orders(a, b):
                first, second = (a, b) if a.disc >= b.disc else (b, a)
                r = pair_length(first, second, order)
                k = uff_bond_k(label_for(first, order), label_for(second, order), r)
                ref = experimental_length(first, second, order)
                if ref is None:
                    ref = 100.0 * r
                # E = k/2 dr^2 kcal/mol/A^2  ->  E = c1 dr^2 J/mol/pm^2
                c1 = 0.5 * k * KCAL / 1.0e4
                out.append((first.name, second.name, order, ref, [0.0, c1]))
    return out


def experimental_length(a, b, order):
    return EXPERIMENTAL_LENGTHS.get((a.name, b.name, order),
                                    EXPERIMENTAL_LENGTHS.get((b.name, a.name, order)))


# Neighbours an angle or linear-bend centre of each type has in organic molecules; the
# angle records pair every two of them. A rarer neighbour finds the nearest of these by
# best match. Each listed neighbour must be compatible with its centre.
ANGLE_ENDS = {
    "C_3": "H F Cl Br I C_3 C_2 C_ar C_1 N_3 N_2 N_ar N_p N+_3 N+_2 O_3 O_2 O_p S_3 S_2 S_o S_o2 P_o Si_3",
    "C_2": "H F Cl Br C_3 C_2 C_ar C_1 N_2 N_ar N+_3 N+_ar N+_2 O_2 O-_2 S_2 S_o2",
    "C_ar": "H F Cl Br I C_3 C_2 C_ar C_1 N_2 N_ar N+_3 N+_ar N+_2 O_2 O_ar O-_2 S_2 S_ar S_o2 B_2",
    "N_3": "H C_3 N_3 N_2 O_3 S_3 S_o2",
    "N_2": "H C_3 C_2 C_ar C_1 N_3 N_2 N_ar N+_1 N+_2 O_3 O_2 O-_2 S_2 S_o2 P_o",
    "N_p": "H C_3 P_o",
    "N_ar": "H C_3 C_2 C_ar N_2 N_ar N+_ar O_ar S_ar S_o2",
    "N+_3": "H C_3 C_2 C_ar O-_3",
    "N+_ar": "H C_3 C_2 C_ar N_ar O-_2",
    "N+_2": "H C_3 C_2 C_ar N_2 N_ar O_2 O-_2",
    "O_3": "H C_3 N_3 O_3 S_o2 Si_3 B_2",
    "O_2": "H C_3 C_2 C_ar N_2 N+_2 P_o S_o2",
    "O_ar": "C_ar N_ar",
    "O_p": "H C_3 C_2 C_ar P_o",
    "S_3": "H C_3 N_3 S_3",
    "S_2": "H C_3 C_2 C_ar N_2 S_2",
    "S_ar": "C_ar N_ar",
    "S_o": "C_3 C_2 C_ar N_3 O_2",
    "S_o2": "F Cl C_3 C_2 C_ar N_3 N_2 N_ar O_3 O_2 O-_3",
    "P_3": "H C_3",
    "P_2": "H C_3 C_ar",
    "P_o": "H C_3 C_ar N_2 N_p O_2 O_p O-_3",
    "P+_3": "H C_3 C_ar",
    "B_2": "H F C_3 C_2 C_ar O_3",
    "B-_3": "H F C_3 C_ar O_3 O-_3",
    "Si_3": "H Cl C_3 C_2 C_ar O_3",
    "C_1": "H C_3 C_2 C_ar C_1 N_1 N_2 O_2 S_2 Si_3",
    "N+_1": "C_2 N_2 N-_1",
}


def angle_centres():
    return [c for c in CLASSES if c.role in ("sp3", "sp2")]


def centre_ends(centre):
    ends = [BY_NAME[n] for n in ANGLE_ENDS[centre.name].split()]
    for e in ends:
        if not compatible(centre, e):
            raise SystemExit("gen_ffparams: %s cannot neighbour %s" % (e.name, centre.name))
    return ends


def end_pairs(centre):
    """Every unordered pair of the centre's neighbours, the larger discriminator first."""
    ends = centre_ends(centre)
    for i, e1 in enumerate(ends):
        for e2 in ends[i:]:
            if centre.name == "O_p" and "P_o" not in (e1.name, e2.name):
                continue    # a phosphate ester oxygen has its phosphorus on one side
            yield (e1, e2) if e1.disc >= e2.disc else (e2, e1)


def angle_records():
    out = []
    for centre in angle_centres():
        theta0 = math.radians(centre.theta0)
        for first, third in end_pairs(centre):
            rij = pair_length(first, centre, typical_order(centre, first))
            rjk = pair_length(third, centre, typical_order(centre, third))
            k = uff_angle_k(UFF_TYPES[first.uff][4], UFF_TYPES[third.uff][4], rij, rjk, theta0)
            # E = K/2 dtheta^2 kcal/mol/rad^2  ->  E = c1 dtheta^2 J/mol/rad^2
            out.append((first.name, centre.name, third.name, theta0, [0.0, 0.5 * k * KCAL]))
    return out


def linear_bend_records():
    out = []
    for centre in (c for c in CLASSES if c.role == "sp"):
        for first, third in end_pairs(centre):
            rij = pair_length(first, centre, typical_order(centre, first))
            rjk = pair_length(third, centre, typical_order(centre, third))
            k = uff_linear_k(UFF_TYPES[first.uff][4], UFF_TYPES[third.uff][4], rij, rjk)
            # E = K (1 + cos theta) kcal/mol  ->  J/mol
            out.append((first.name, centre.name, third.name, math.pi, [0.0, k * KCAL]))
    return out


def torsion_terms(b, c, order):
    """(period, phase, V kcal/mol) of the central bond b-c: the per-bond barrier of the
    published rules for the hybridisations of the two central atoms."""
    bo = numeric_order(b, c, order)
    ub, uc = UFF_TYPES[b.uff][6], UFF_TYPES[c.uff][6]
    sp2_barrier = 5.0 * math.sqrt(ub * uc) * (1.0 + 4.18 * math.log(bo))
    g16b, g16c = b.z in GROUP16_SP3_BARRIER, c.z in GROUP16_SP3_BARRIER
    if b.role == "sp3" and c.role == "sp3":
        if g16b and g16c:
            return 2, math.pi / 2, math.sqrt(GROUP16_SP3_BARRIER[b.z] * GROUP16_SP3_BARRIER[c.z])
        return 3, 0.0, math.sqrt(UFF_TYPES[b.uff][5] * UFF_TYPES[c.uff][5])
    if b.role == "sp2" and c.role == "sp2":
        return 2, 0.0, sp2_barrier
    sp3, sp2 = (b, c) if b.role == "sp3" else (c, b)
    if sp3.z in GROUP16_SP3_BARRIER and sp2.z not in GROUP16_SP3_BARRIER:
        return 2, math.pi / 2, sp2_barrier
    return 6, 0.0, SP2_SP3_BARRIER


def dihedral_records():
    out = []
    centres = angle_centres()
    for i, a in enumerate(centres):
        for b in centres[i:]:
            if not compatible(a, b):
                continue
            for order in bond_orders(a, b):
                if order == ORDER_TRIPLE:
                    continue
                if order == ORDER_DOUBLE and not (a.role == "sp2" and b.role == "sp2"):
                    continue    # the oxygen or sulfur end of S=O, P=O carries no torsion
                first, second = (a, b) if a.disc >= b.disc else (b, a)
                period, phase, v = torsion_terms(first, second, order)
                # V/2 [1 - cos(n phi0) cos(n phi)] per bond, kcal/mol: the engine's forms
                # c (1 + cos n phi) for odd n at phase 0, c (1 - cos n phi) for even n at
                # phase 0, and c (1 - cos n(phi - phase)) at phase 90 degrees, c in J/mol.
                coeffs = [0.0] * period
                coeffs[-1] = 0.5 * v * KCAL
                out.append((WILD, first.name, second.name, WILD, order, phase, coeffs))
    return out


def oopl_records():
    out = []
    for centre in (c for c in CLASSES if c.oopl is not None):
        # K (1 - cos w) shared by the three arrangements  ->  sum of (c1/3) w^2
        out.append((centre.name, WILD, WILD, WILD, 0.0, [0.0, 0.5 * centre.oopl * KCAL]))
        if centre.name == "C_2":
            for oxygen in ("O_2", "O-_2"):
                c1 = 0.5 * INVERSION_K_CARBONYL * KCAL
                out.append((centre.name, oxygen, WILD, WILD, 0.0, [0.0, c1]))
                out.append((centre.name, WILD, oxygen, WILD, 0.0, [0.0, c1]))
    return out


def vdw_records():
    out = []
    for c in ALL_CLASSES:
        r1, _, x1, d1 = UFF_TYPES[c.uff][:4]
        # radius x1/2, depth -D1, length contribution r1
        out.append((c.name, 50.0 * x1, [-d1 * KCAL, 0.0, 100.0 * r1]))
    return out


# --- MMFF94-derived records ---------------------------------------------------------------
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FITTED_TABLE = os.path.join(ROOT, "tools", "ff_fitted.tsv")


def read_fitted(path):
    """The records of tools/ff_fitted.tsv (written by tools/ff_fit.py) by key:
    ("bond", A, B, order) -> (r0 pm, c1); ("angle", A, centre, B) -> (theta0 deg, c1);
    ("dihed", A, B, C, D, order) -> (c1, c2, c3); ("oopl", centre, end) -> (c1,);
    ("vdw", type) -> (radius pm, depth J/mol).
    Types in canonical order; the last column (the number of training instances) is
    not kept. A missing table gives no records."""
    out = {}
    if not os.path.exists(path):
        return out
    with open(path) as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            w = line.rstrip("\n").split("\t")
            kind = w[0]
            if kind == "bond":
                out[(kind, w[1], w[2], int(w[3]))] = (float(w[4]), float(w[5]))
            elif kind == "angle":
                out[(kind, w[1], w[2], w[3])] = (float(w[4]), float(w[5]))
            elif kind == "dihed":
                out[(kind, w[1], w[2], w[3], w[4], int(w[5]))] = tuple(float(x) for x in w[6:9])
            elif kind == "oopl":
                out[(kind, w[1], w[2])] = (float(w[3]),)
            elif kind == "vdw":
                out[(kind, w[1])] = (float(w[2]), float(w[3]))
            else:
                raise SystemExit("gen_ffparams: unknown record kind %r in %s" % (kind, path))
    for key in out:
        for name in key[1:]:
            if isinstance(name, str) and name != WILD and name not in BY_NAME:
                raise SystemExit("gen_ffparams: unknown type %r in %s" % (name, path))
    return out


# Reference angles set by hand over the fitted ones, where a sulfoxide's sulfur and a
# sulfone's share one key (typing gives them the same properties) and this file's
# terms open both C-S-C angles alike, so that MMFF94's 97 and 104 degrees cannot both
# be met. Dialkyl: the angle that misses both by the same (about 4 degrees). Aryl
# alkyl: a sulfone's two S=O bonds and its ring hold its C-S-C near 103 degrees
# whatever this angle, so the key takes the sulfoxide's lower one.
ANGLE_OVERRIDES = {
    ("C_3", "S_o2", "C_3"): 98.5,
    ("C_3", "S_o2", "C_ar"): 94.0,
}


def merge_fitted(bonds, angles, diheds, oopls, fitted):
    """The rule-derived records with the MMFF94-derived ones in their place, and the
    MMFF94-derived records that have no rule-derived counterpart added after them."""
    fitted = dict(fitted)
    for key, theta in ANGLE_OVERRIDES.items() if fitted else ():
        fitted[("angle",) + key] = (theta, fitted[("angle",) + key][1])
    def merge(records, keyof, make, kind):
        index = {keyof(r): i for i, r in enumerate(records)}
        out = list(records)
        for key, values in sorted(fitted.items(), key=lambda kv: str(kv[0])):
            if key[0] != kind:
                continue
            rec = make(key[1:], values)
            if key[1:] in index:
                out[index[key[1:]]] = rec
            else:
                out.append(rec)
        return out

    # bonds: the MMFF94 length with the larger of the two force constants, since this
    # file has no stretch-bend coupling to hold a strained bond near its length
    rule_k = {(r[0], r[1], r[2]): r[4][1] for r in bonds}
    bonds = merge(bonds, lambda r: (r[0], r[1], r[2]),
                  lambda k, v: (k[0], k[1], k[2], v[0], [0.0, max(v[1], rule_k.get(tuple(k), 0.0))]), "bond")
    angles = merge(angles, lambda r: (r[0], r[1], r[2]),
                   lambda k, v: (k[0], k[1], k[2], math.radians(v[0]), [0.0, v[1]]), "angle")
    fitted = dict(fitted)
    for key in TORSION_CORRECTIONS if fitted else ():
        if ("dihed",) + key not in fitted:
            base = fitted.get(("dihed", WILD, key[1], key[2], WILD, key[4]))
            if base is None:
                raise SystemExit("gen_ffparams: no fitted torsion about %s-%s to correct" % key[1:3])
            fitted[("dihed",) + key] = base
    diheds = merge(diheds, lambda r: (r[0], r[1], r[2], r[3], r[4]),
                   lambda k, v: (k[0], k[1], k[2], k[3], k[4], 0.0, torsion_coeffs(k, v)), "dihed")
    # out-of-plane: the record of the centre with wild outer types, or the pair of
    # records that key the centre with one outer type in either of the two first
    # outer places (the engine's order of the outer atoms)
    for k, v in sorted(fitted.items(), key=lambda kv: str(kv[0])):
        if k[0] != "oopl":
            continue
        centre, end = k[1], k[2]
        keys = [(centre, WILD, WILD, WILD)] if end == WILD else [(centre, end, WILD, WILD), (centre, WILD, end, WILD)]
        oopls = [r for r in oopls if tuple(r[:4]) not in keys]
        oopls.extend(key + (0.0, [0.0, v[0]]) for key in keys)
    return bonds, angles, diheds, oopls


def merge_fitted_vdw(vdws, fitted):
    """Van der Waals records with the MMFF94-derived well depth where the table has
    one. The radius stays the rule's: this file's 12-6 form is much harder than
    MMFF94's buffered 14-7 one inside the minimum, and with MMFF94's larger radii the
    1-4 pairs across aromatic rings would stretch the rings by several picometres.
    The valence-radius contribution stays the rule's too."""
    out = []
    for name, radius, (depth, c1, contrib) in vdws:
        v = fitted.get(("vdw", name))
        out.append((name, radius, (v[1] if v else depth, c1, contrib)))
    return out


def torsion_coeffs(key, values):
    """Periods 1 to 3 of an MMFF94-derived torsion, with the fitted corrections of
    TORSION_CORRECTIONS added."""
    c = list(values)
    for i, extra in enumerate(TORSION_CORRECTIONS.get(key, (0.0, 0.0, 0.0))):
        c[i] += extra
    # a period below 0.1 kcal/mol per bond is noise of the averaging; the engine skips
    # zero coefficients, so dropping it saves a cosine in the hot loop
    return [0.0 if abs(x) < 418.4 else x for x in c]


# Corrections (J/mol per bond, periods 1 to 3) fitted on top of the MMFF94 torsions so
# that the minimised relative conformer energies of the training set follow MMFF94's,
# which owe part of their preferences to electrostatic terms this file does not have
# (tools/ff_prefs.py prints both). Period 1 with a positive coefficient favours the
# two end atoms anti, negative syn. Keys in canonical order (dihedral_key); a key
# without a fitted record of its own starts from its bond's record with wild ends.
AMIDE_TRANS = 4000.0        # secondary amides and ureas: the N-H anti to the C=O oxygen
ESTER_Z = 15000.0           # esters: the O-C syn to the C=O oxygen
ACID_SYN = 18000.0          # acids: the O-H syn to the C=O oxygen
TORSION_CORRECTIONS = {}


def _correct(names, order, coeffs):
    key = tuple(names) + (order,)
    if dihedral_key(names) != tuple(type_disc(n) for n in names):
        key = tuple(reversed(names)) + (order,)
    TORSION_CORRECTIONS[key] = tuple(a + b for a, b in zip(TORSION_CORRECTIONS.get(key, (0.0, 0.0, 0.0)), coeffs))


def _corrections():
    # the amide N-H anti to the carbonyl oxygen, syn to the other substituent of C
    _correct(("O_2", "C_2", "N_2", "H"), 1, (AMIDE_TRANS, 0.0, 0.0))
    for other in ("C_3", "C_ar", "C_2", "H", "N_2"):
        _correct((other, "C_2", "N_2", "H"), 1, (-AMIDE_TRANS, 0.0, 0.0))
    # the ester or acid O-X syn to the carbonyl oxygen, anti to the other substituent
    for end, v in (("C_3", ESTER_Z), ("C_ar", ESTER_Z), ("C_2", ESTER_Z), ("H", ACID_SYN)):
        _correct(("O_2", "C_2", "O_2", end), 1, (-v, 0.0, 0.0))
        for other in ("C_3", "C_ar", "C_2", "H"):
            _correct((other, "C_2", "O_2", end), 1, (v, 0.0, 0.0))
    # butane: gauche above anti as in MMFF94; ethane's barrier
    _correct(("C_3", "C_3", "C_3", "C_3"), 1, (9000.0, 0.0, 0.0))
    _correct(("H", "C_3", "C_3", "H"), 1, (0.0, 0.0, -1200.0))
    # biaryls: the conjugation that twists biphenyl less than its steric minimum
    _correct((WILD, "C_ar", "C_ar", WILD), 1, (0.0, 2000.0, 0.0))


# --- keys: every record must have its own key -------------------------------------------
def type_disc(name):
    return 0 if name == WILD else BY_NAME[name].disc


def dihedral_key(names):
    d = [type_disc(n) for n in names]
    if d[1] < d[2]:
        d.reverse()
    elif d[1] == d[2] and d[0] < d[3]:
        d[0], d[3] = d[3], d[0]
    return tuple(d)


def check_unique(kind, keys):
    seen = set()
    for key in keys:
        if key in seen:
            raise SystemExit("gen_ffparams: two %s records share the key %r" % (kind, key))
        seen.add(key)


_corrections()


# --- output ---------------------------------------------------------------------------------
def fmt(x, places):
    text = "%.*f" % (places, x)
    return "0." + "0" * places if text.startswith("-") and float(text) == 0.0 else text


def coeff_text(coeffs, places):
    return "%d %s" % (len(coeffs), " ".join(fmt(c, places) for c in coeffs))


def render(fitted=True):
    """The text of the parameter file; without the MMFF94-derived records when fitted
    is false (the rule-derived file the fit starts from)."""
    index = {WILD: 0}
    for i, c in enumerate(ALL_CLASSES, start=1):
        index[c.name] = i

    bonds, angles, diheds, oopls = merge_fitted(bond_records(), angle_records(), dihedral_records(),
                                                oopl_records(), read_fitted(FITTED_TABLE) if fitted else {})
    linbends = linear_bend_records()
    vdws = merge_fitted_vdw(vdw_records(), read_fitted(FITTED_TABLE) if fitted else {})
    check_unique("bond", ((o,) + tuple(sorted((type_disc(a), type_disc(b)))) for a, b, o, _, _ in bonds))
    check_unique("angle", ((type_disc(b),) + tuple(sorted((type_disc(a), type_disc(c))))
                           for a, b, c, _, _ in angles))
    check_unique("dihedral", ((o,) + dihedral_key((a, b, c, d)) for a, b, c, d, o, _, _ in diheds))
    check_unique("out-of-plane", (dihedral_key(r[:4]) for r in oopls))
    check_unique("linear-bend", ((type_disc(b),) + tuple(sorted((type_disc(a), type_disc(c))))
                                 for a, b, c, _, _ in linbends))

    lines = []
    put = lines.append
    put("! Default force-field parameters of the library: data/zymff.par")
    put("! Generated by tools/gen_ffparams.py; edit the generator or tools/ff_fitted.tsv, not this file.")
    put("! Record families and where they come from:")
    put("!   bonds, angles, dihedrals, out-of-plane and van der Waals records of the types the training set")
    put("!   holds (organic C, H, N, O, F, Si, P, S, Cl, Br, I, three- and four-membered rings): MMFF94,")
    put("!   averaged per type over tools/ff_fitted.tsv's training set (tools/ff_fit.py), reference lengths")
    put("!   and angles refined to MMFF94's minima; bond force constants the larger of MMFF94's and the")
    put("!   Universal Force Field rule's; torsion corrections for amides, ureas, esters, acids, alkanes and")
    put("!   biaryls and two C-S-C angles set in the generator; every other record (other types and")
    put("!   elements such as B, linear bends, the fall-back of every family): the Universal Force Field's")
    put("!   rules, with standard experimental lengths for some common bonds.")
    put("! Units: J/mol, pm, radians. Bond and angle energies c1 x delta^2 (no factor 1/2);")
    put("! dihedral coefficients are totals per central bond, c[n-1] for period n;")
    put("! out-of-plane c1 is shared by the three arrangements of the centre.")
    put("NAME MMFF94-derived (Halgren 1996) with Universal Force Field (Rappe et al. 1992) fall-back, converted")
    put("REF_CODE T. A. Halgren, J. Comput. Chem. 1996, 17, 490-519, 520-552, 553-586, 587-615, 616-641:"
        " bonds, angles, torsions, out-of-plane and van der Waals of the MMFF94-derived records")
    put("REF_CODE A. K. Rappe, C. J. Casewit, K. S. Colwell, W. A. Goddard III, W. M. Skiff,"
        " J. Am. Chem. Soc. 1992, 114, 10024-10035: every other record")
    put("REF_CODE Bond lengths to H from N, O, S, C(sp3)-O, sulfonyl, phosphoryl and nitro"
        " bonds of the rule-derived records: standard experimental values")
    put("UNIT 0 0")
    put("UNIT 1 2")
    put("UNIT 2 1")
    put("VDW_TYPE 0")
    put("!")
    put("! index name effective-group atomic-number hybridization conjugation"
        " collapsed-H smallest-ring next-smallest-ring")
    put("ATOMTYPES")
    put("%d %s 0 0 0 0 0 0 0" % (index[WILD], WILD))
    for c in ALL_CLASSES:
        put("%d %s %d %d %d %d 0 %d 0" % (index[c.name], c.name, c.group, c.z, c.hyb, c.conj, c.ring))
    put("END")
    put("! t1 t2 order r0(pm) n c0 c1(J/mol/pm^2)")
    put("BONDS")
    for a, b, o, ref, cs in bonds:
        put("%d %d %d %s %s" % (index[a], index[b], o, fmt(ref, 2), coeff_text(cs, 4)))
    put("END")
    put("! t1 centre t3 theta0(rad) n c0 c1(J/mol/rad^2)")
    put("ANGLES")
    for a, b, c, ref, cs in angles:
        put("%d %d %d %s %s" % (index[a], index[b], index[c], fmt(ref, 6), coeff_text(cs, 2)))
    put("END")
    put("! t1 t2 t3 t4 central-bond-order phase(rad) n c0..c(n-1)(J/mol, per bond)")
    put("DIHEDS")
    for a, b, c, d, o, phase, cs in diheds:
        put("%d %d %d %d %d %s %s" % (index[a], index[b], index[c], index[d], o, fmt(phase, 6),
                                      coeff_text(cs, 2)))
    put("END")
    put("! centre t2 t3 t4 w0(rad) n c0 c1(J/mol/rad^2)")
    put("OOPLS")
    for a, b, c, d, ref, cs in oopls:
        put("%d %d %d %d %s %s" % (index[a], index[b], index[c], index[d], fmt(ref, 6),
                                   coeff_text(cs, 2)))
    put("END")
    put("! t1 centre t3 theta0(rad) n c0 c1(J/mol)")
    put("LINBENDS")
    for a, b, c, ref, cs in linbends:
        put("%d %d %d %s %s" % (index[a], index[b], index[c], fmt(ref, 6), coeff_text(cs, 2)))
    put("END")
    put("! no hydrogen-bond records: donor-acceptor pairs take the built-in defaults")
    put("HBONDS")
    put("END")
    put("! t radius(pm) depth(J/mol) 0 length-contribution(pm)")
    put("VDWS")
    for name, radius, (depth, c1, contrib) in vdws:
        put("%d %s %s %s %s" % (index[name], fmt(radius, 3), fmt(depth, 3), fmt(c1, 1),
                                fmt(contrib, 1)))
    put("END")
    return "\n".join(lines) + "\n"


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    default_out = os.path.join(root, "data", "zymff.par")
    parser = argparse.ArgumentParser(description="Write the default force-field parameter file.")
    parser.add_argument("-o", "--output", default=default_out, help="file to write (default: %(default)s)")
    parser.add_argument("--check", action="store_true",
                        help="compare the file with a fresh generation; exit 1 on a difference")
    args = parser.parse_args(argv)

    text = render()
    if args.check:
        with tempfile.NamedTemporaryFile("w", suffix=".par", delete=False) as tmp:
            tmp.write(text)
            fresh = tmp.name
        try:
            with open(fresh) as f:
                new = f.read()
            try:
                with open(args.output) as f:
                    old = f.read()
            except OSError as err:
                print("gen_ffparams: cannot read %s: %s" % (args.output, err), file=sys.stderr)
                return 1
        finally:
            os.unlink(fresh)
        if old != new:
            diff = difflib.unified_diff(old.splitlines(True), new.splitlines(True),
                                        args.output, "regenerated", n=0)
            sys.stderr.writelines(list(diff)[:40])
            print("gen_ffparams: %s is out of date; run tools/gen_ffparams.py" % args.output,
                  file=sys.stderr)
            return 1
        return 0

    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
