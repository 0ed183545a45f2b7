#include "zym/du/duSubstit.h"

namespace {
void need(const void* p, const char* text)
{
    if (!p) ku_err::ku_assertFail(text);
}

// The first substituent group among the edge's memberships from position `from`.
db_Substit* edgeSubstitFrom(const db_Edge* edge, int from)
{
    for (int i = from, n = edge->groupMembsSize(); i < n; ++i)
        if (db_Substit* s = db_vGroupSubstit(edge->groupMemb(i)->group())) return s;
    return nullptr;
}
}  // namespace

int db_gSubstitType(const db_Substit* group)
{
    need(group, "db_gSubstitType: Null substit passed\n");
    return group->type();
}

db_Edge* du_fSubstitEdge(const db_Substit* group)
{
    need(group, "du_fSubstitEdge: Null substit passed\n");
    return group->edgeMembsSize() > 0 ? group->edgeMemb(0)->edge() : nullptr;
}

db_Edge* du_nSubstitEdge(const db_Substit* group, const db_Edge* edge)
{
    need(group, "du_nSubstitEdge: Null substit passed\n");
    need(edge, "du_nSubstitEdge: Null edge passed\n");
    db_EMemb* next = group->nextEdgeMemb(group->findEdge(edge));
    return next ? next->edge() : nullptr;
}

db_Node* du_fSubstitNode(const db_Substit* group)
{
    need(group, "du_fSubstitNode: Null substit passed\n");
    return group->nodeMembsSize() > 0 ? group->nodeMemb(0)->node() : nullptr;
}

db_Node* du_nSubstitNode(const db_Substit* group, const db_Node* node)
{
    need(group, "du_nSubstitNode: Null substit passed\n");
    need(node, "du_nSubstitNode: Null node passed\n");
    db_NMemb* next = group->nextNodeMemb(group->findNode(node));
    return next ? next->node() : nullptr;
}

db_Substit* du_fEdgeSubstit(const db_Edge* edge)
{
    need(edge, "du_fEdgeSubstit: Null edge passed\n");
    return edgeSubstitFrom(edge, 0);
}

db_Substit* du_nEdgeSubstit(const db_Edge* edge, const db_Substit* group)
{
    need(edge, "du_nEdgeSubstit: Null edge passed\n");
    need(group, "du_nEdgeSubstit: Null substit passed\n");
    for (int i = 0, n = edge->groupMembsSize(); i < n; ++i)
        if (edge->groupMemb(i)->group() == group) return edgeSubstitFrom(edge, i + 1);
    return nullptr;
}
