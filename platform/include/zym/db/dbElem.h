// Chemical elements: one record per element 0 .. 118, owned by the process-wide
// header (db_fDBHeader()->elem(z), or du_getElem(z)).
//
// Element 0 is the dummy element "*" of atoms without a real element. Values are
// real published data (see the table in dbElements.cpp for the sources):
// radius = covalent single-bond radius in pm, clash radius = contact (van der
// Waals) radius in pm, Pauling electronegativity, standard atomic mass,
// static dipole polarizability in cubic angstroms.
#ifndef ZYM_DB_DBELEM_H
#define ZYM_DB_DBELEM_H

#include "zym/kernel/kuStr.h"

// Element type: numbered by atomic number (0 = no real element).
enum db_ElemType : short {
    db_ElemDummy = 0, db_ElemH = 1, db_ElemHe = 2, db_ElemLi = 3, db_ElemBe = 4, db_ElemB = 5,
    db_ElemC = 6, db_ElemN = 7, db_ElemO = 8, db_ElemF = 9, db_ElemNe = 10, db_ElemNa = 11,
    db_ElemMg = 12, db_ElemAl = 13, db_ElemSi = 14, db_ElemP = 15, db_ElemS = 16, db_ElemCl = 17,
    db_ElemAr = 18, db_ElemK = 19, db_ElemCa = 20, db_ElemSc = 21, db_ElemTi = 22, db_ElemV = 23,
    db_ElemCr = 24, db_ElemMn = 25, db_ElemFe = 26, db_ElemCo = 27, db_ElemNi = 28, db_ElemCu = 29,
    db_ElemZn = 30, db_ElemGa = 31, db_ElemGe = 32, db_ElemAs = 33, db_ElemSe = 34, db_ElemBr = 35,
    db_ElemKr = 36, db_ElemRb = 37, db_ElemSr = 38, db_ElemY = 39, db_ElemZr = 40, db_ElemNb = 41,
    db_ElemMo = 42, db_ElemTc = 43, db_ElemRu = 44, db_ElemRh = 45, db_ElemPd = 46, db_ElemAg = 47,
    db_ElemCd = 48, db_ElemIn = 49, db_ElemSn = 50, db_ElemSb = 51, db_ElemTe = 52, db_ElemI = 53,
    db_ElemXe = 54, db_ElemCs = 55, db_ElemBa = 56, db_ElemLa = 57, db_ElemCe = 58, db_ElemPr = 59,
    db_ElemNd = 60, db_ElemPm = 61, db_ElemSm = 62, db_ElemEu = 63, db_ElemGd = 64, db_ElemTb = 65,
    db_ElemDy = 66, db_ElemHo = 67, db_ElemEr = 68, db_ElemTm = 69, db_ElemYb = 70, db_ElemLu = 71,
    db_ElemHf = 72, db_ElemTa = 73, db_ElemW = 74, db_ElemRe = 75, db_ElemOs = 76, db_ElemIr = 77,
    db_ElemPt = 78, db_ElemAu = 79, db_ElemHg = 80, db_ElemTl = 81, db_ElemPb = 82, db_ElemBi = 83,
    db_ElemPo = 84, db_ElemAt = 85, db_ElemRn = 86, db_ElemFr = 87, db_ElemRa = 88, db_ElemAc = 89,
    db_ElemTh = 90, db_ElemPa = 91, db_ElemU = 92, db_ElemNp = 93, db_ElemPu = 94, db_ElemAm = 95,
    db_ElemCm = 96, db_ElemBk = 97, db_ElemCf = 98, db_ElemEs = 99, db_ElemFm = 100,
    db_ElemMd = 101, db_ElemNo = 102, db_ElemLr = 103, db_ElemRf = 104, db_ElemDb = 105,
    db_ElemSg = 106, db_ElemBh = 107, db_ElemHs = 108, db_ElemMt = 109, db_ElemDs = 110,
    db_ElemRg = 111, db_ElemCn = 112, db_ElemNh = 113, db_ElemFl = 114, db_ElemMc = 115,
    db_ElemLv = 116, db_ElemTs = 117, db_ElemOg = 118
};

constexpr int db_ELEM_COUNT = 119;  // elements 0 .. 118

// One row of the compiled-in element table (dbElements.cpp).
struct db_ElemData {
    const char* symbol;
    signed char defaultValence;
    unsigned short legalValences;  // bit v set: valence v is legal
    double radius;                 // covalent single-bond radius, pm
    double clashRadius;            // contact radius, pm
    double electronegativity;      // Pauling scale; 0 where none is defined
    double mass;                   // standard atomic weight (or mass number of the longest-lived isotope)
    double polarizability;         // static dipole polarizability, cubic angstroms
};

// The table itself, indexed by atomic number 0 .. 118.
const db_ElemData* db_elemTable();

class db_Elem {
public:
    db_Elem(int atomicNumber, const db_ElemData& data);
    db_Elem(const db_Elem&) = delete;
    db_Elem& operator=(const db_Elem&) = delete;

    db_ElemType type() const { return static_cast<db_ElemType>(atomicNumber_); }
    short atomicNumber() const { return atomicNumber_; }
    const ku_str& symbol() const { return symbol_; }
    signed char defaultValence() const { return defaultValence_; }
    double radius() const { return radius_; }
    double clashRadius() const { return clashRadius_; }
    double electronegativity() const { return electronegativity_; }
    double mass() const { return mass_; }
    // Whether valence n is allowed for the element (n outside 0 .. 15: false).
    bool legalValence(int n) const
    {
        return n >= 0 && n < 16 && ((legalValences_ >> n) & 1u) != 0;
    }
    // Static dipole polarizability (cubic angstroms). The table holds one value
    // per element; every n answers it (the callers pass 0).
    double polarizability(int n) const
    {
        (void)n;
        return polarizability_;
    }

private:
    ku_str symbol_;
    double radius_, clashRadius_, electronegativity_, mass_, polarizability_;
    unsigned short legalValences_;
    short atomicNumber_;
    signed char defaultValence_;
};

#endif
