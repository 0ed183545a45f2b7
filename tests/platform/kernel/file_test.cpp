// Files and streams: line and number reading, character sets, opening, capture.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zym/kernel/koFile.h"
#include "zym/kernel/kuTime.h"

namespace {

using Lines = std::vector<std::string>;

// Reads until readText returns false, then checks that one more call also fails and leaves the
// string empty. Each test that uses this helper therefore checks the end-of-file behaviour as well
// as the lines.
Lines readLines(const std::string& text)
{
    ko_File* f = ko_openMemoryFile(text);
    Lines lines;
    ku_str line;
    while (f->readText(line)) lines.push_back(line.std());
    EXPECT_FALSE(f->readText(line));  // stays at the end
    EXPECT_TRUE(line.empty());
    ko_closeFile(f);
    // ko_closeFile takes the pointer by reference and sets the caller's variable to null.
    EXPECT_EQ(f, nullptr);
    return lines;
}

// A private directory for the disk tests.
class KernelFileDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so they must end the name and the string
        // must be writable. dir_ is set only after that has succeeded.
        std::string pattern = ::testing::TempDir() + "zymfileXXXXXX";
        ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        // rmdir removes only empty directories, so the files go first, then conf, then its parent.
        // Results are ignored because a registered file may never have been created, or may be
        // listed twice. Unsetting the variable keeps it from reaching later tests in the same
        // process.
        for (const std::string& p : made_) std::remove(p.c_str());
        ::rmdir((dir_ + "/conf").c_str());
        ::rmdir(dir_.c_str());
        ::unsetenv("ZYMBORAX");
    }
    // Registers the name for removal in TearDown and returns the full path; it creates nothing.
    // The result is a copy, so it stays valid when made_ grows.
    std::string path(const std::string& leaf)
    {
        made_.push_back(dir_ + "/" + leaf);
        return made_.back();
    }
    // Reads through the standard library rather than ko_File, so writing is checked independently
    // of the reader. A file that can't be opened gives an empty string.
    static std::string contents(const std::string& p)
    {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir_;
    std::vector<std::string> made_;
};

TEST(KernelFile, ReadTextGivesLinesWithoutTheirEnds)
{
    // A final newline ends the last line and does not start an empty third one; the next case
    // shows that an unterminated last line still counts.
    EXPECT_EQ(readLines("first\nsecond\n"), (Lines{"first", "second"}));
    EXPECT_EQ(readLines("first\nlast"), (Lines{"first", "last"}));
    EXPECT_EQ(readLines("dos\r\nend\r\n"), (Lines{"dos", "end"}));
    EXPECT_EQ(readLines("\n\nx"), (Lines{"", "", "x"}));
    EXPECT_EQ(readLines(""), Lines{});
}

TEST(KernelFile, NumberReadersSkipBlanksButNotLineEnds)
{
    // One read position runs through the whole text, so each check depends on what the earlier
    // ones consumed or left. Adding or removing a read shifts everything after it.
    ko_File* f = ko_openMemoryFile("  12\t-3 +4.5e2 -.5 7x\n8\n\n1e 2.E+ ");
    int i = 0;
    double d = 0.0;
    char c = 0;
    EXPECT_TRUE(f->readText(i));
    EXPECT_EQ(i, 12);
    EXPECT_TRUE(f->readText(i));
    EXPECT_EQ(i, -3);
    EXPECT_TRUE(f->readText(d));
    EXPECT_DOUBLE_EQ(d, 450.0);
    EXPECT_TRUE(f->readText(d));
    EXPECT_DOUBLE_EQ(d, -0.5);
    EXPECT_TRUE(f->readText(i));
    EXPECT_EQ(i, 7);
    EXPECT_FALSE(f->readText(i));  // 'x' is no number and stays unread
    EXPECT_TRUE(f->get(c));
    EXPECT_EQ(c, 'x');
    EXPECT_FALSE(f->readText(i));  // the line end is not crossed
    EXPECT_TRUE(f->get(c));
    EXPECT_EQ(c, '\n');
    EXPECT_TRUE(f->readText(d));
    EXPECT_DOUBLE_EQ(d, 8.0);
    // Takes the newline after the 8, which puts the next read on the empty line.
    EXPECT_TRUE(f->get(c));
    EXPECT_FALSE(f->readText(d));  // an empty line holds no number
    EXPECT_TRUE(f->get(c));
    EXPECT_TRUE(f->readText(d));  // "1e": the number ends before the 'e'
    EXPECT_DOUBLE_EQ(d, 1.0);
    EXPECT_TRUE(f->get(c));
    EXPECT_EQ(c, 'e');
    EXPECT_TRUE(f->readText(d));  // "2.E+": likewise
    EXPECT_DOUBLE_EQ(d, 2.0);
    ku_str rest;
    // The string reader takes the rest of the line with its trailing blank. Getting "E+ " shows
    // that both the 'E' and the '+' were given back when no exponent digits followed.
    EXPECT_TRUE(f->readText(rest));
    EXPECT_EQ(rest, ku_str("E+ "));
    EXPECT_FALSE(f->readText(i));  // at the end
    EXPECT_FALSE(f->readText(d));
    ko_closeFile(f);

    ko_File* g = ko_openMemoryFile("- + .");
    EXPECT_FALSE(g->readText(i));
    EXPECT_TRUE(g->get(c));
    EXPECT_EQ(c, '-');
    // The blank before the '+' is consumed although the read fails, since the next get returns the
    // sign and not the blank.
    EXPECT_FALSE(g->readText(d));
    EXPECT_TRUE(g->get(c));
    EXPECT_EQ(c, '+');  // a lone sign is put back
    EXPECT_FALSE(g->readText(d));
    EXPECT_TRUE(g->get(c));
    EXPECT_EQ(c, '.');  // so is a lone point
    ko_closeFile(g);
}

TEST(KernelFile, GetAndUnget)
{
    ko_File* f = ko_openMemoryFile("ab");
    char c = 0;
    EXPECT_FALSE(f->atEnd());
    EXPECT_TRUE(f->get(c));
    EXPECT_EQ(c, 'a');
    f->unget();
    f->unget();  // only the last character goes back, once
    EXPECT_TRUE(f->get(c));
    EXPECT_EQ(c, 'a');
    EXPECT_TRUE(f->get(c));
    EXPECT_EQ(c, 'b');
    // The end is reported as soon as the last character has been taken, without a failed read
    // first.
    EXPECT_TRUE(f->atEnd());
    EXPECT_FALSE(f->get(c));
    f->unget();  // nothing to put back at the end
    EXPECT_FALSE(f->get(c));
    ko_closeFile(f);
}

TEST(KernelFile, ScanAndSkipWithCharacterSets)
{
    // This is a set of four characters, not a word, which is why BOND is cut at its 'N'. scan
    // collects characters until one is in the set, skip collects while they are in it, and the
    // Ignore forms move the same way without storing.
    const ku_cht markers("!END");
    ko_File* f = ko_openMemoryFile("  BOND 3 1.5 ! single\nEND\n");
    ku_str text;
    f->skipIgnore(ku_cht::blank());
    f->scan(text, markers);
    EXPECT_EQ(text, ku_str("BO"));  // stops before the 'N'
    f->skip(text, markers);
    EXPECT_EQ(text, ku_str("ND"));
    // The text is replaced and not appended to: it held "ND" and now holds only the blank.
    f->skip(text, ku_cht::whiteSpace());
    EXPECT_EQ(text, ku_str(" "));
    f->scanIgnore(markers);  // drop "3 1.5 "
    char c = 0;
    EXPECT_TRUE(f->get(c));
    EXPECT_EQ(c, '!');
    // Stops in front of the newline. The whiteSpace set in the next call includes line ends and so
    // moves on to END.
    f->scanIgnore(ku_cht("\n"));
    f->skipIgnore(ku_cht::whiteSpace());
    f->skip(text, markers);
    EXPECT_EQ(text, ku_str("END"));
    f->scan(text, markers);
    EXPECT_EQ(text, ku_str("\n"));  // to the end of the file
    f->scan(text, markers);
    EXPECT_EQ(text, ku_str(""));
    ko_closeFile(f);
}

TEST(KernelFile, WritingAndCapturingTheStandardStreams)
{
    ko_stderr->captureBegin();
    ko_stderr->writeText("abc", 3);
    ko_stderr->writeText("zzz", 0);  // a piece of length 0 is not written
    ko_stderr->writeText(42);
    ko_stderr->writeText(' ');
    ko_stderr->writeText(static_cast<signed char>(-2));  // a byte field prints as a number
    ko_stderr->writeText(sizeof(int));
    ko_stderr->writeText(0.5);
    ko_stderr->writeText(-1e-7);
    ko_stderr->captureBegin();  // captures nest
    ko_stderr->writeText("inner");
    EXPECT_EQ(ko_stderr->captureEnd(), "inner");
    ko_stderr->writeText(ku_str("|"));
    // The "-24" is the -2 followed by sizeof(int), which is 4 here; nothing is put between pieces.
    // The inner capture's text is absent because its own captureEnd returned it.
    EXPECT_EQ(ko_stderr->captureEnd(), "abc42 -240.5-1e-07|");
    EXPECT_FALSE(ko_stderr->capturing());
    // With no capture open, captureEnd returns an empty string.
    EXPECT_EQ(ko_stderr->captureEnd(), "");

    ko_stdout->captureBegin();
    ko_stdout->writeText("out\n", 4);
    EXPECT_EQ(ko_stdout->captureEnd(), "out\n");

    // A copy is passed because ko_closeFile nulls the variable it is given, and ko_stderr is still
    // needed below.
    ko_File* std = ko_stderr;
    ko_closeFile(std);  // the standard streams stay open
    EXPECT_EQ(std, nullptr);
    EXPECT_TRUE(ko_stderr->isOpen());
}

TEST_F(KernelFileDisk, WriteModesReplaceAndReadModeReads)
{
    std::string p = path("report.txt");
    for (int mode : {2, 8}) {
        // The temporary stream is destroyed at the end of this statement, so the old text is on
        // disk before the file is reopened. It has 26 characters against 16 in the new text, so a
        // missing truncation would leave a visible tail.
        std::ofstream(p) << "old contents that must go\n";
        ko_File* f = ko_openFile(p.c_str(), mode, 16384);
        ASSERT_NE(f, nullptr) << mode;
        f->writeText("energy ", 7);
        f->writeText(-12);
        f->writeText(" ", 1);
        f->writeText(1.25);
        f->writeText("\n", 1);
        // Closing must come before contents(p), so that buffered output has reached the disk.
        ko_closeFile(f);
        EXPECT_EQ(contents(p), "energy -12 1.25\n") << mode;
    }
    ko_File* r = ko_openFile(p.c_str(), 1, 16384);
    ASSERT_NE(r, nullptr);
    r->writeText("ignored", 7);  // a file opened for reading is not written
    ku_str word;
    r->scan(word, ku_cht::blank());
    EXPECT_EQ(word, ku_str("energy"));
    int i = 0;
    double d = 0.0;
    EXPECT_TRUE(r->readText(i));
    EXPECT_TRUE(r->readText(d));
    EXPECT_EQ(i, -12);
    EXPECT_DOUBLE_EQ(d, 1.25);
    ku_str line;
    // Only the newline after 1.25 is left, so this read succeeds with an empty line and the next
    // one fails.
    EXPECT_TRUE(r->readText(line));
    EXPECT_EQ(line, ku_str(""));
    EXPECT_FALSE(r->readText(line));
    // close() leaves the object usable for isOpen(), and ko_closeFile accepts a file that is
    // already closed.
    r->close();
    EXPECT_FALSE(r->isOpen());
    ko_closeFile(r);
    EXPECT_EQ(contents(p), "energy -12 1.25\n");
}

TEST_F(KernelFileDisk, OpeningFailsWithNull)
{
    EXPECT_EQ(ko_openFile((dir_ + "/missing").c_str(), 1, 16384), nullptr);
    EXPECT_EQ(ko_openFile(dir_.c_str(), 1, 16384), nullptr);  // a directory
    EXPECT_EQ(ko_openFile((dir_ + "/no/such/dir/x").c_str(), 8, 16384), nullptr);
    EXPECT_EQ(ko_openFile((dir_ + "/x").c_str(), 5, 16384), nullptr);  // no such mode
    EXPECT_EQ(ko_openFile(nullptr, 1, 16384), nullptr);
    EXPECT_FALSE(ko_tFileExists((dir_ + "/missing").c_str()));
    // A directory does not count as an existing file, although the path exists.
    EXPECT_FALSE(ko_tFileExists(dir_.c_str()));
    EXPECT_FALSE(ko_tFileExists(nullptr));
}

TEST_F(KernelFileDisk, ZymboraxIsExpandedInFileNames)
{
    ASSERT_EQ(::mkdir((dir_ + "/conf").c_str(), 0700), 0);
    std::ofstream(path("conf/shapeConstraints")) << "line\n";
    const char* name = "$ZYMBORAX/conf/shapeConstraints";
    ::unsetenv("ZYMBORAX");
    // With the variable unset, the lookup and the open both fail.
    EXPECT_FALSE(ko_tFileExists(name));
    EXPECT_EQ(ko_openFile(name, 1, 16384), nullptr);

    ::setenv("ZYMBORAX", dir_.c_str(), 1);
    EXPECT_TRUE(ko_tFileExists(name));
    ko_File* f = ko_openFile(name, 1, 16384);
    ASSERT_NE(f, nullptr);
    ku_str line;
    EXPECT_TRUE(f->readText(line));
    EXPECT_EQ(line, ku_str("line"));
    ko_closeFile(f);

    std::string expanded;
    // Each occurrence is replaced, not just a leading one. The ':' ends the first name after "/a".
    EXPECT_TRUE(ko_expandFileName("$ZYMBORAX/a:$ZYMBORAX", expanded));
    EXPECT_EQ(expanded, dir_ + "/a:" + dir_);
    EXPECT_TRUE(ko_expandFileName("$ZYMBORAX_AEFLIP_MAXC", expanded));  // another variable: left alone
    EXPECT_EQ(expanded, "$ZYMBORAX_AEFLIP_MAXC");
    EXPECT_FALSE(ko_tFileExists("$ZYMBORAX/conf/missing"));
}

TEST_F(KernelFileDisk, OnlyRegularFilesAreRegular)
{
    std::ofstream(path("plain")) << "x\n";
    // Calling path() again for the same leaf only adds a duplicate entry, whose second removal
    // fails harmlessly.
    EXPECT_TRUE(ko_tRegularFile(path("plain").c_str()));
    EXPECT_FALSE(ko_tRegularFile(dir_.c_str()));
    EXPECT_FALSE(ko_tRegularFile((dir_ + "/missing").c_str()));
    EXPECT_FALSE(ko_tRegularFile("/dev/zero"));
    EXPECT_FALSE(ko_tRegularFile(nullptr));
    // A blocking open of a FIFO for reading waits for a writer, and there is none here, so a check
    // that did this would hang the test.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(ko_tRegularFile(path("fifo").c_str()));
}

// The library under test runs from its build tree: it reads the source tree's data.
// A library anywhere else (installed) never does.
TEST_F(KernelFileDisk, OnlyTheBuildTreeLibraryReadsTheSourceData)
{
    const std::vector<std::string> build = ko_dataFileDirs();
    ASSERT_EQ(build.size(), 1u);
    EXPECT_EQ(build[0].substr(build[0].size() - 5), "/data");
    // The lib directory is never created; the result is derived from the path alone.
    const std::vector<std::string> installed = ko_dataFileDirsOf(dir_ + "/lib");
    ASSERT_FALSE(installed.empty());
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(installed[0].rfind(dir_ + "/lib/", 0), 0u);
    EXPECT_NE(installed[0].find("share/zymmodel"), std::string::npos);
    EXPECT_EQ(std::find(installed.begin(), installed.end(), build[0]), installed.end());
    // A data file is found in the working directory first, then in those directories.
    EXPECT_EQ(ko_findDataFile(path("missing").c_str()), "");
    std::ofstream(path("here.dat")) << "x\n";
    EXPECT_EQ(ko_findDataFile(path("here.dat").c_str()), path("here.dat"));
    // A name found in none of the places gives an empty string, not the name itself.
    EXPECT_EQ(ko_findDataFile("no-such-data-file.dat"), "");
}

TEST(KernelFile, MemoryFileCollectsWrites)
{
    ko_File* f = ko_openMemoryFile("head ");
    // Writes go to the end while the read position stays at the start, so the later read sees both
    // parts as one line.
    f->writeText("tail", 4);
    EXPECT_EQ(f->memoryText(), "head tail");
    ku_str line;
    EXPECT_TRUE(f->readText(line));
    EXPECT_EQ(line, ku_str("head tail"));
    ko_closeFile(f);
}

TEST(KernelTime, TimeOfDayUsesTheCLocale)
{
    std::string year = ku_timeOfDay("%Y").std();
    ASSERT_EQ(year.size(), 4u);
    EXPECT_GE(std::atoi(year.c_str()), 2000);
    // The full weekday name must be the English one, so a localised name would fail the search
    // below.
    std::string day = ku_timeOfDay("%A").std();
    const Lines days = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    EXPECT_NE(std::find(days.begin(), days.end(), day), days.end()) << day;
    EXPECT_EQ(ku_timeOfDay("plain").std(), "plain");
    EXPECT_EQ(ku_timeOfDay("").std(), "");
}

}  // namespace
