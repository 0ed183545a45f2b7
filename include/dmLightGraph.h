// Light graphs and ring systems.
//
// A light graph is a small throw-away graph over the atoms and bonds of a fragment:
// a light fragment (dm_Frag) owns two singly linked lists, of nodes (dm_Node) and of
// edges (dm_Edge); each light node links one data-model node, each light edge one
// data-model edge, and every node heads a list of the edges that touch it, threaded
// through the edge's next-at-node-1 or next-at-node-2 field by the end the node is.
// A header (dm_Header) chains light fragments; a light fragment does not point back
// to it. The records are plain: no virtual functions, every field null after
// construction, operator= copies every field.
//
// The list operations check their arguments and stop with an assertion naming the
// operation. An attach inserts after a given predecessor (at the head when it is
// null); a detach unlinks after a given predecessor, or walks the list from its head
// to find it. The kill functions check that the record is detached and free it; they
// leave the caller's pointer as it was.
//
// dm_findRingSystems hands the ring systems of a fragment to a callback, one light
// fragment per system. A ring system is a biconnected component of the bond graph
// with more than one bond, where rings that meet in a crowded atom (four or more
// ring bonds: a spiro atom) count as one system. The bonds' in-ring flags must be
// current (dm_markFragBondsInCycles): they decide which atoms are crowded.
#ifndef ZYM_DMLIGHTGRAPH_H
#define ZYM_DMLIGHTGRAPH_H

#include "zym/db/db.h"

struct dm_Frag;
struct dm_Node;
struct dm_Edge;

struct dm_Header {
    dm_Frag* firstFrag = nullptr;
};

struct dm_Frag {
    dm_Frag* next = nullptr;  // in a header's list
    dm_Node* firstNode = nullptr;
    dm_Edge* firstEdge = nullptr;
};

struct dm_Node {
    dm_Node* next = nullptr;  // in its light fragment's list
    dm_Frag* owner = nullptr;
    db_Node* link = nullptr;
    dm_Edge* firstEdge = nullptr;  // first edge at this node
};

struct dm_Edge {
    dm_Edge* next = nullptr;  // in its light fragment's list
    dm_Frag* owner = nullptr;
    db_Edge* link = nullptr;
    dm_Edge* next1 = nullptr;  // next edge at node 1
    dm_Node* node1 = nullptr;
    dm_Edge* next2 = nullptr;  // next edge at node 2
    dm_Node* node2 = nullptr;
};

// --- creation and destruction ----------------------------------------------------------

// New records with every field null; null when memory is exhausted.
dm_Header* dm_cHeader();
dm_Frag* dm_cFrag();
dm_Node* dm_cNode();
dm_Edge* dm_cEdge();

// Free a detached record (the pointer is left as it was).
void dm_kHeader(dm_Header*& header);
void dm_kFrag(dm_Frag*& frag);
void dm_kNode(dm_Node*& node);
void dm_kEdge(dm_Edge*& edge);

// Takes the light fragment apart: every edge is detached from it, unlinked from its
// data-model edge and its two nodes and freed, then every node is detached, unlinked
// and freed, then the light fragment itself.
void dm_purgeMiniFrag(dm_Frag*& frag);

// --- header and its light fragments ------------------------------------------------------

void dm_aHeaderFrag(dm_Header* header, dm_Frag* frag, dm_Frag* prev);
void dm_dHeaderFrag(dm_Header* header, dm_Frag* frag, dm_Frag* prev);
dm_Frag* dm_fHeaderFrag(dm_Header* header);
dm_Frag* dm_nHeaderFrag(dm_Header* header, dm_Frag* frag);

// --- light fragment, its nodes and its edges ------------------------------------------------

void dm_aFragNode(dm_Frag* frag, dm_Node* node, dm_Node* prev);
void dm_dFragNode(dm_Frag* frag, dm_Node* node, dm_Node* prev);
dm_Node* dm_fFragNode(dm_Frag* frag);
dm_Node* dm_nFragNode(dm_Frag* frag, dm_Node* node);
dm_Frag* dm_oFragNode(dm_Node* node);

void dm_aFragEdge(dm_Frag* frag, dm_Edge* edge, dm_Edge* prev);
void dm_dFragEdge(dm_Frag* frag, dm_Edge* edge, dm_Edge* prev);
dm_Edge* dm_fFragEdge(dm_Frag* frag);
dm_Edge* dm_nFragEdge(dm_Frag* frag, dm_Edge* edge);
dm_Frag* dm_oFragEdge(dm_Edge* edge);

// --- links to the data model ---------------------------------------------------------------

// Sets the link (prev must be null, the link empty), clears it, reads it.
void dm_aNodeDBNode(dm_Node* node, db_Node* dbNode, db_Node* prev);
void dm_dNodeDBNode(dm_Node* node, db_Node* dbNode, db_Node* prev);
db_Node* dm_fNodeDBNode(dm_Node* node);

void dm_aEdgeDBEdge(dm_Edge* edge, db_Edge* dbEdge, db_Edge* prev);
void dm_dEdgeDBEdge(dm_Edge* edge, db_Edge* dbEdge, db_Edge* prev);
db_Edge* dm_fEdgeDBEdge(dm_Edge* edge);

// --- edges at nodes -------------------------------------------------------------------------

// Makes first the edge's node 1 and second its node 2 and puts the edge at the head
// of both nodes' edge lists.
void dm_a2Node1Node2Edge(dm_Node* first, dm_Node* second, dm_Edge* edge);
// Unlinks the edge from both nodes' edge lists (the nodes in either order) and
// clears its node and next-at-node fields.
void dm_d2Node1Node2Edge(dm_Node* a, dm_Node* b, dm_Edge* edge);
// First edge at the node; the next edge at the node after `edge`.
dm_Edge* dm_fNodeEdge(dm_Node* node);
dm_Edge* dm_nNodeEdge(dm_Node* node, dm_Edge* edge);
// The edge's ends (unchecked) and its end other than `node`.
dm_Node* dm_oNode1Edge(dm_Edge* edge);
dm_Node* dm_oNode2Edge(dm_Edge* edge);
dm_Node* dm_oOtherNodeEdge(dm_Node* node, dm_Edge* edge);
// The first edge in a's edge list whose other node is b, or null.
dm_Edge* dm_fNode1Node2Edge(dm_Node* a, dm_Node* b);

// --- ring systems -----------------------------------------------------------------------------

typedef void (*dm_RingSystemCallback)(void* data, dm_Frag* system);

// Calls the callback once per ring system of the fragment, in the order in which a
// depth-first search over the atoms in node order completes them, with a light
// fragment of the system's atoms and bonds (nodes and edges each listed in the
// reverse of the order they were made); the light fragment is freed when the
// callback returns, so the callback keeps no pointer into it and leaves the
// fragment's edges alone. For the search the fragment gets temporary edges (not
// bonds) between the ring neighbours of every crowded atom; they never appear in a
// light fragment and are removed on every way out, a stop in the callback included.
// The walk keeps explicit stacks, so a chain or ring of any length is safe.
void dm_findRingSystems(db_Frag* frag, dm_RingSystemCallback callback, void* data);

#endif
