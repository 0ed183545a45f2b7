// Stereo through reading and writing: texts in standard SMILES ("@" and "@@" read
// as written, "/" and backslash for cis/trans) give canonical texts in the
// library's dialect that tell stereoisomers apart, and those texts read back into
// the same text.
#include <gtest/gtest.h>

#include <string>

#include "smilesReadSupport.h"

namespace {

using srt::canonicalText;

// The canonical text of a standard SMILES text.
std::string standard(const std::string& text) { return canonicalText(text, 1); }

bool hasUnknownSense(const std::string& text) { return text.find("@?") != std::string::npos; }

TEST(SmilesStereoText, CisTransNextToACentreIsKept)
{
    // The double bond's marks stand on the bond to the "@" centre; the carbon at
    // that end is a stereo atom too, and keeps the code of its mark.
    const std::string e = standard("C/C=C/[C@H](O)c1ccccc1");
    const std::string z = standard("C/C=C\\[C@H](O)c1ccccc1");
    EXPECT_NE(e, z);
    EXPECT_FALSE(hasUnknownSense(e)) << e;
    EXPECT_FALSE(hasUnknownSense(z)) << z;

    const std::string both = standard("C/C=C/[C@H](O)CC");
    EXPECT_FALSE(hasUnknownSense(both)) << both;
    EXPECT_NE(both, standard("C/C=C\\[C@H](O)CC"));
    EXPECT_NE(both, standard("C/C=C/[C@@H](O)CC"));
}

}  // namespace
