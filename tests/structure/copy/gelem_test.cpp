// The group-element dictionary: the four names entered once each, in order, after
// any names the header had; repeated calls change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dmFragCopy.h"
#include "zym/db/db.h"
#include "zym/db/dbGroup.h"
#include "zym/du/duGroup.h"

namespace {

std::vector<std::string> dictionary()
{
    std::vector<std::string> names;
    const db_Header* header = db_fDBHeader();
    for (db_GElem* e = db_fHeaderGElem(header); e; e = db_nHeaderGElem(header, e))
        names.push_back(db_gGElemName(e).c_str());
    return names;
}

int occurrences(const std::vector<std::string>& names, const std::string& name)
{
    int n = 0;
    for (const std::string& s : names) n += s == name;
    return n;
}

TEST(GElemDictionary, EntersTheFourNamesOnceEach)
{
    // A name entered before (by anyone) is kept and not entered again.
    db_GElem* earlier = du_findGElem(ku_str("AromaticGroup"));
    if (!earlier) earlier = du_addGElem(ku_str("AromaticGroup"));
    const std::vector<std::string> before = dictionary();

    dm_loadGElemDictionary();
    const std::vector<std::string> once = dictionary();
    dm_loadGElemDictionary();
    EXPECT_EQ(dictionary(), once);

    for (const char* name : {"ConjugatedGroup", "AromaticGroup", "FusedAromaticGroup", "HypothesisFeature"})
        EXPECT_EQ(occurrences(once, name), 1) << name;
    EXPECT_EQ(du_findGElem(ku_str("AromaticGroup")), earlier);
    // The names the header had stay first, in their order; the new ones follow in
    // the dictionary's order.
    ASSERT_GE(once.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), once.begin()));
    std::vector<std::string> added(once.begin() + static_cast<long>(before.size()), once.end());
    std::vector<std::string> expected;
    for (const char* name : {"ConjugatedGroup", "FusedAromaticGroup", "HypothesisFeature"})
        if (occurrences(before, name) == 0) expected.push_back(name);
    EXPECT_EQ(added, expected);
    // Names the toolkit makes elsewhere are not entered here.
    EXPECT_EQ(du_findGElem(ku_str("ImplicitHydrogenGroup")), nullptr);
}

}  // namespace
