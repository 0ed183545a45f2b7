// Shapes: radii by element, the shape query of a fragment, the tolerances with
// and without a shape-tolerance file, damaged files, places that hold no regular
// file, and a conversion without a geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "dmShape.h"
#include "fixture.h"
#include "query.h"
#include "messages.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/db/dbQuery.h"
#include "zym/du/du.h"
#include "zym/du/duTrans.h"

namespace {

using zt::FragPtr;

// Runs a test in a fresh empty working directory with ZYMBORAX unset; both come
// back afterwards.
class ShapeInEmptyDir : public ::testing::Test {
protected:
    // The old directory and the old variable are recorded before either is changed, since TearDown
    // has nothing else to restore them from.
    void SetUp() override
    {
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        old_ = buf;
        // mkdtemp writes the final name over the X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        char tmpl[] = "/tmp/zymshapeXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        // The comma makes both assignments part of the one if. hadZym_ keeps a variable that was
        // unset apart from one that was set to nothing.
        if (const char* z = std::getenv("ZYMBORAX")) oldZym_ = z, hadZym_ = true;
        unsetenv("ZYMBORAX");
    }
    void TearDown() override
    {
        // The process leaves the directory first, so that it is not removed while it is still the
        // working directory.
        ASSERT_EQ(chdir(old_.c_str()), 0);
        if (hadZym_) setenv("ZYMBORAX", oldZym_.c_str(), 1);
        else unsetenv("ZYMBORAX");
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // The temporary stream closes at the end of the statement, so the text is complete before the
    // next xp_Tolerances is built. A relative path lands in the test's own directory.
    void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    std::string dir_;

private:
    std::string old_, oldZym_;
    bool hadZym_ = false;
};


// The defaults are compared exactly and not within a margin; a value that went through a rounding
// step would fail here.
void expectDefaults(const xp_Tolerances& t)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t.minExtent[i], 0.7);
        EXPECT_EQ(t.maxExtent[i], 1.3);
        EXPECT_EQ(t.useExtent[i], 1);
    }
    EXPECT_EQ(t.minVolume, 0.7);
    EXPECT_EQ(t.maxVolume, 1.3);
    EXPECT_EQ(t.minSimilarity, 0.5);
    EXPECT_EQ(t.maxSimilarity, 1.0);
    EXPECT_EQ(t.gridResolution, 1.0);
    EXPECT_EQ(t.extra, 2.0);
    EXPECT_EQ(t.spareTolerance, 0.05);
    EXPECT_EQ(t.useVolume, 1);
}

// The function's result times 100 gives picometres. The radius of carbon grows with its hydrogens:
// 218.9 with three and 226.9 with four. Elements 0 and 54 give 200.0, the same value as sulfur.
TEST(DmShape, RadiiByElement)
{
    struct Case {
        int z, h;
        double pm;
    } cases[] = {{6, 4, 226.9}, {6, 3, 218.9}, {8, 0, 170.0}, {16, 0, 200.0}, {0, 0, 200.0}, {54, 0, 200.0},
                 {53, 0, 207.5}, {7, 2, 183.0}, {1, 0, 120.0}};
    for (const Case& c : cases) EXPECT_NEAR(elementToRadius(c.z, c.h) * 100.0, c.pm, 1e-9) << c.z << " " << c.h;
}

TEST_F(ShapeInEmptyDir, ShapeQueryOfAFragmentWithDefaults)
{
    // Of ethanol's nine atoms the shape keeps three spheres, one for each heavy atom. The
    // hydrogens count through the radius of the atom that bears them: the methyl carbon gets the
    // 218.9 listed for carbon with three.
    FragPtr f = zt::ethanol(true);
    f->setName(ku_str("eth"));
    zt::QueryPtr qo(dm_convertFragToShape(f.get(), nullptr, nullptr, f->ownGeom(), nullptr));
    ASSERT_NE(qo.q, nullptr);
    db_Operator* root = qo.q->rootOperator();
    EXPECT_EQ(root->name(), ku_str("eth.root"));
    // The root's type tells the two conversions apart: 4 for a shape, 0 for the atom and bond
    // query.
    EXPECT_EQ(root->type(), 4);
    EXPECT_EQ(root->origin(), 1);
    ASSERT_EQ(root->qobjsSize(), 1);
    db_QShape* shape = db_vQObjQShape(root->qobj(0));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(db_gQObjName(shape), ku_str("shape-1"));
    ASSERT_EQ(db_sQShapeSphere(shape), 3);
    EXPECT_NEAR(db_gSphereRadius(db_iQShapeSphere(shape, 0)), 218.9, 1e-9);  // the methyl carbon
    // The oxygen bears one hydrogen and still has the 170.0 listed for oxygen without any.
    EXPECT_NEAR(db_gSphereRadius(db_iQShapeSphere(shape, 2)), 170.0, 1e-9);
    db_Geom* g = qo.q->firstGeom();
    ASSERT_NE(g, qo.q->masterGeom());
    // Spheres follow the order of the heavy atoms, so sphere 1 must lie where node 1 of the
    // fragment lies.
    EXPECT_EQ(*db_f2ConfNodePoint(g, db_iQShapeSphere(shape, 1)), *db_f2ConfNodePoint(f->ownGeom(), f->node(1)));
    EXPECT_EQ(db_giQShapeMinExtent(shape, 2), 0.7);
    EXPECT_EQ(db_giQShapeMaxExtent(shape, 0), 1.3);
    EXPECT_EQ(shape->minVolume, 0.7);
    EXPECT_EQ(shape->maxVolume, 1.3);
    EXPECT_EQ(shape->minSimilarity, 0.5);
    EXPECT_EQ(shape->maxSimilarity, 1.0);
    EXPECT_EQ(shape->gridResolution, 1.0);
    EXPECT_EQ(shape->extra, 2.0);
}

TEST_F(ShapeInEmptyDir, InstanceTransformIsUndone)
{
    FragPtr f = zt::makeFrag("C", "", "10,20,30");
    db_ConfInst* inst = new db_ConfInst(f->ownGeom());
    // Only y is shifted. The atom at y = 20 seen through an instance moved by 5 must come out at
    // 20 - 5 = 15; adding the shift instead would give 25.
    db_fConfInstPositionTrans(inst)->t[1] = 5.0;
    zt::QueryPtr qo(dm_convertFragToShape(f.get(), nullptr, nullptr, f->ownGeom(), inst));
    db_QShape* shape = db_vQObjQShape(qo.q->rootOperator()->qobj(0));
    EXPECT_EQ(*db_f2ConfNodePoint(qo.q->firstGeom(), db_iQShapeSphere(shape, 0)), ku_Point(10, 15, 30));
    // 194.9 is the radius of a carbon without hydrogens, the fragment being a single atom.
    EXPECT_NEAR(db_gSphereRadius(db_iQShapeSphere(shape, 0)), 194.9, 1e-9);
}

TEST_F(ShapeInEmptyDir, WithoutAGeometryNoQueryAndAMessage)
{
    // The recorder has to exist before the conversion in order to catch its message. A missing
    // geometry is reported with the fragment's name and answered with null, whereas a null
    // fragment stops the program.
    zt::MessageRecorder messages;
    FragPtr f = zt::makeFrag("C");
    f->setName(ku_str("lone"));
    EXPECT_EQ(dm_convertFragToShape(f.get(), nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(messages.values("ShapeNeedsGeometry"), (std::vector<std::string>{"lone"}));
    EXPECT_EQ(zt::stopText([] { dm_convertFragToShape(nullptr, nullptr, nullptr, nullptr, nullptr); }), "dm_convertFragToShape : null Frag!!\n");
}

TEST_F(ShapeInEmptyDir, FileInTheWorkingDirectoryAndItsFlags)
{
    // The constructor itself looks for the file, so an object built before the file is written
    // shows the defaults.
    xp_Tolerances none;
    expectDefaults(none);
    write("shapeConstraints", "0.5  1.5 trailing words\n0 2\n0 0\n-1 -2\n0.25 0.75\n2\n3\n0.1\nignored\n");
    xp_Tolerances t;
    EXPECT_EQ(t.minExtent[0], 0.5);
    EXPECT_EQ(t.maxExtent[0], 1.5);
    EXPECT_EQ(t.useExtent[0], 1);
    EXPECT_EQ(t.useExtent[1], 1);  // a zero lower bound with a positive upper one
    EXPECT_EQ(t.useExtent[2], 0);
    EXPECT_EQ(t.useVolume, 0);
    EXPECT_EQ(t.minSimilarity, 0.25);
    EXPECT_EQ(t.gridResolution, 2.0);
    EXPECT_EQ(t.extra, 3.0);
    EXPECT_EQ(t.spareTolerance, 0.1);
    xp_Tolerances copy = t;
    EXPECT_EQ(copy.maxSimilarity, 0.75);
    // The file is still in place, so getting the defaults back shows that initTolerances does not
    // read it again.
    copy.initTolerances();
    expectDefaults(copy);
}

TEST_F(ShapeInEmptyDir, DamagedLinesKeepTheirValuesAndAreReported)
{
    zt::MessageRecorder messages;
    write("shapeConstraints", "0.6 1.4\nnot numbers\n 0.5 1.5\n0.8\t1.2\n1e999 2\n2.5x\n");
    xp_Tolerances t;
    EXPECT_EQ(t.minExtent[0], 0.6);
    EXPECT_EQ(t.minExtent[1], 0.7);
    EXPECT_EQ(t.minExtent[2], 0.7);
    EXPECT_EQ(t.minVolume, 0.7);
    EXPECT_EQ(t.minSimilarity, 0.5);
    EXPECT_EQ(t.gridResolution, 1.0);
    EXPECT_EQ(t.extra, 2.0);
    EXPECT_EQ(t.spareTolerance, 0.05);
    ASSERT_EQ(messages.count("ShapeToleranceLine"), 7);  // lines 2 to 8 (7 and 8 missing)
    EXPECT_EQ(messages.values("ShapeToleranceLine", 0), (std::vector<std::string>{"shapeConstraints", "2"}));
    EXPECT_EQ(messages.values("ShapeToleranceLine", 6), (std::vector<std::string>{"shapeConstraints", "8"}));
}

TEST_F(ShapeInEmptyDir, OnlyRegularFilesAreReadAndTheConfPlaceComesSecond)
{
    ASSERT_EQ(mkdir("shapeConstraints", 0700), 0);  // a directory is passed over
    ASSERT_EQ(mkdir("conf", 0700), 0);
    // The file has one line, so the first extent changes and the second stays at 0.7.
    write("conf/shapeConstraints", "0.1 0.2\n");
    // The conf place is looked up under the directory that ZYMBORAX names, which is why the
    // variable is set before the object is built.
    setenv("ZYMBORAX", dir_.c_str(), 1);
    xp_Tolerances t;
    EXPECT_EQ(t.minExtent[0], 0.1);
    EXPECT_EQ(t.minExtent[1], 0.7);

    ASSERT_EQ(unlink("conf/shapeConstraints"), 0);
    // Opening a pipe for reading waits until someone opens it for writing. Nobody does here, so a
    // reader that did not check the file type would hang the test.
    ASSERT_EQ(mkfifo("conf/shapeConstraints", 0600), 0);  // would block a reader
    xp_Tolerances fifo;
    expectDefaults(fifo);
    setenv("ZYMBORAX", "", 1);
    xp_Tolerances empty;
    expectDefaults(empty);
}

}  // namespace
