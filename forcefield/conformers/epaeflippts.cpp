// Point helpers of the axial/equatorial flips: the stereo rule of a candidate atom,
// the point of a node in a conformation, the difference of two points, and the
// mirror of substituent points through the plane of an atom and its two ring
// neighbours, which the candidates' flipGeom uses.
#include "epAEFlip.h"
#include "zym/db/db.h"

short ep_tAtomAEFlipStereoAllowed(db_Atom* atom)
{
    EP_ASSERT(atom);
    return db_tAtomChiralCenter(atom) && !db_tAtomUnknownChirality(atom) ? 0 : 1;
}

ku_Point ep_gConfNodePoint(db_Conf* conf, db_Node* node) { return *db_f2ConfNodePoint(conf, node); }

ku_Point ep_gPointDifference(const ku_Point& a, const ku_Point& b) { return a - b; }

void ep_mirrorNodePointsThroughPlane(db_Conf* conf, db_Node* atom, db_Node* ring1, db_Node* ring2,
                                     db_Node* substituent1, db_Node* substituent2)
{
    EP_ASSERT(conf && substituent1);
    const ku_Point a = ep_gConfNodePoint(conf, atom);
    ku_Point u = ep_gPointDifference(ep_gConfNodePoint(conf, ring1), a)
                     .cross(ep_gPointDifference(ep_gConfNodePoint(conf, ring2), a));
    u /= u.length();
    for (db_Node* s : {substituent1, substituent2}) {
        if (!s) continue;
        ku_Point* p = db_f2ConfNodePoint(conf, s);
        *p -= 2.0 * ep_gPointDifference(*p, a).dot(u) * u;
    }
}
