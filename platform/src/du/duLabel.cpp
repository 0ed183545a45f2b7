/*
 * Makes readable labels for atoms and bonds from the element symbol and the node's position in its
 * fragment.
 */
#include "zym/du/duLabel.h"

#include <string>

namespace {
std::string nodeLabel(const db_Node* node)
{
    const db_Atom* atom = db_vNodeAtom(node);
    // Nodes without an element get X. Numbers start at 1: carbon at index 0 is C1.
    std::string text = atom && atom->elem() ? atom->elem()->symbol().std() : std::string("X");
    text += std::to_string(node->index() + 1);
    return text;
}
}  // namespace

ku_str du_makeAtomLabel(const db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("du_makeAtomLabel: Null atom passed\n");
    return ku_str(nodeLabel(atom));
}

ku_str du_makeBondLabel(const db_Node* a, const db_Node* b)
{
    if (!a || !b) ku_err::ku_assertFail("du_makeBondLabel: Null node passed\n");
    return ku_str(nodeLabel(a) + "-" + nodeLabel(b));
}
