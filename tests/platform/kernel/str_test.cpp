// Shared strings, character sets and the formatter.
#include <gtest/gtest.h>

#include "zym/kernel/koFile.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuStr.h"

namespace {

TEST(KernelStr, ScanAndSkipSplitBlankSeparatedTokens)
{
    const ku_cht space(" ");
    ku_str line("  1.5 -2  shape");
    std::vector<std::string> tokens;
    // skip drops leading blanks, then scan removes and returns the text up to the next blank.
    // After the first round the line is " -2  shape". An empty token means that only the end was
    // left.
    while (true) {
        line.skip(space);
        ku_str token = line.scan(space);
        if (token.empty()) break;
        tokens.push_back(token.std());
    }
    EXPECT_EQ(tokens, (std::vector<std::string>{"1.5", "-2", "shape"}));
    EXPECT_TRUE(line.empty());

    ku_str noSpace("abc");
    // Without a blank in the text, scan takes all of it.
    EXPECT_EQ(noSpace.scan(space), ku_str("abc"));
    EXPECT_TRUE(noSpace.empty());
    ku_str allSpace("   ");
    EXPECT_EQ(allSpace.scan(space), ku_str(""));
    EXPECT_EQ(allSpace, ku_str("   "));  // scan stops at once and keeps the text
}

TEST(KernelStr, CaseCmpIgnoresAsciiCase)
{
    EXPECT_EQ(ku_str("td").caseCmp("TD"), 0);
    EXPECT_EQ(ku_str("tD").caseCmp("Td"), 0);
    EXPECT_LT(ku_str("ta").caseCmp("TB"), 0);
    // When one text is a prefix of the other, the longer one is greater.
    EXPECT_GT(ku_str("tdx").caseCmp("TD"), 0);
    EXPECT_NE(ku_str("td").compare("TD"), 0);
}

TEST(KernelStr, NumberReaders)
{
    EXPECT_DOUBLE_EQ(ku_str("0.7").readFloat(), 0.7);
    EXPECT_DOUBLE_EQ(ku_str("  -1.5e2").readFloat(), -150.0);
    EXPECT_EQ(ku_str("").readFloat(), 0.0);
    // Unreadable text gives 0, which the caller cannot tell from a real zero.
    EXPECT_EQ(ku_str("abc").readFloat(), 0.0);
    EXPECT_EQ(ku_str(" 42").readInteger(), 42);
    EXPECT_EQ(ku_str("x").readInteger(), 0);

    struct Case {
        const char* text;
        bool integer;
    };
    // Blanks around the number and a leading sign are accepted, but at least one digit is needed
    // and nothing may follow it.
    for (const Case& c : {Case{"12", true}, Case{" -3 ", true}, Case{"+7", true}, Case{"1.5", false},
                          Case{"", false}, Case{"-", false}, Case{"12a", false}})
        EXPECT_EQ(ku_str(c.text).isInteger(), c.integer) << '"' << c.text << '"';
}

TEST(KernelStr, CopiesShareUntilCopyMakesThemPrivate)
{
    ku_str a("abc");
    ku_str b = a;
    EXPECT_EQ(b.c_str(), a.c_str());  // one descriptor
    // Without this call the pushBack below would write into the descriptor shared with a and
    // change both strings.
    b.copy();
    b.desc().pushBack('d');
    EXPECT_EQ(a, ku_str("abc"));
    EXPECT_EQ(b, ku_str("abcd"));

    ku_str c = a;
    // append separates the string from its sharers by itself, so no copy call is needed first.
    c.append("!");
    EXPECT_EQ(a, ku_str("abc"));
    EXPECT_EQ(c, ku_str("abc!"));

    ku_str self("ab");
    // Source and target are the same text here, so append must not read it after changing it.
    self.append(self);
    EXPECT_EQ(self, ku_str("abab"));
}

TEST(KernelStr, SubstrClipsToTheText)
{
    const ku_str s("hello");
    EXPECT_EQ(s.substr(1, 3), ku_str("ell"));
    EXPECT_EQ(s.substr(3, 100), ku_str("lo"));
    EXPECT_EQ(s.substr(2), ku_str("llo"));
    EXPECT_EQ(s.substr(5), ku_str(""));
    EXPECT_EQ(s.substr(9, 2), ku_str(""));
    // A negative start is moved to 0 and the count stays 2. Clipping the range -2..0 instead would
    // give an empty string.
    EXPECT_EQ(s.substr(-2, 2), ku_str("he"));
}

TEST(KernelStr, AtOutsideTheTextIsABoundsViolation)
{
    const ku_str s("ab");
    EXPECT_EQ(s.at(1), 'b');
    ko_stderr->captureBegin();
    std::string text;
    try {
        // The index equals the length, the first one out of bounds. If nothing is thrown, text
        // stays empty and the final check fails.
        s.at(2);
    } catch (PROTECTEXCEPTION& e) {
        text = e.text();
    }
    ko_stderr->captureEnd();
    EXPECT_EQ(text, "bounds violation");
}

TEST(KernelStr, ConstructionAndOperators)
{
    EXPECT_EQ(ku_str(-17), ku_str("-17"));
    EXPECT_EQ(ku_str("abcdef", 3), ku_str("abc"));
    EXPECT_EQ(ku_str("ab") + ku_str("cd"), ku_str("abcd"));
    EXPECT_EQ(ku_str().length(), 0);
    EXPECT_TRUE(ku_str("a") < ku_str("b"));
    EXPECT_TRUE(ku_str("a") != ku_str("ab"));
}

TEST(KernelStr, FormatterUsesTheFormatForMatchingValues)
{
    ku_strFormat f;
    // "3.1416" has six characters, so the width of 8 adds two blanks in front.
    f >> "%8.4f";
    f << 3.14159265;
    EXPECT_EQ(f.str(), ku_str("  3.1416"));
    // The same formatter is used again: a new format replaces the old one together with its
    // result.
    f >> "%5.3f";
    f << 0.5;
    EXPECT_EQ(f.str(), ku_str("0.500"));
    f >> "shape-%d";
    f << 7;
    EXPECT_EQ(ku_str(f), ku_str("shape-7"));
    // A value whose kind does not fit the conversion gets a plain default form.
    f >> "%d";
    // Passing a double to a %d conversion is undefined in printf, so the formatter must compare
    // the kinds before it uses the format.
    f << 2.5;
    EXPECT_EQ(f.str(), ku_str("2.5"));
    f >> "%s!";
    f << ku_str("ring");
    EXPECT_EQ(f.str(), ku_str("ring!"));
}

TEST(KernelStr, CharacterSets)
{
    const ku_cht markers("!END");
    EXPECT_TRUE(markers.contains('!'));
    EXPECT_TRUE(markers.contains('N'));
    EXPECT_FALSE(markers.contains('n'));
    // The terminating zero of the literal does not become a member.
    EXPECT_FALSE(markers.contains('\0'));
    EXPECT_TRUE(ku_cht::whiteSpace().contains('\n'));
    // Blanks include the tab but not the line end, unlike white space.
    EXPECT_FALSE(ku_cht::blank().contains('\n'));
    EXPECT_TRUE(ku_cht::blank().contains('\t'));
    ku_cht high;
    // Where char is signed this value is negative, so it must be turned into an unsigned index
    // before it can select an entry.
    high.add(static_cast<char>(0xE9));
    EXPECT_TRUE(high.contains(static_cast<char>(0xE9)));
    EXPECT_FALSE(high.contains('i'));  // 0xE9 and 0x69 share their low bits
}

}  // namespace
