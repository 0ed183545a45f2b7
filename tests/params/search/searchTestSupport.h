// Helpers of the typing and parameter-search tests: small parameter files written
// for one test, atom types written as ATOMTYPES lines, and fragments with their
// ring bonds marked.
#ifndef ZYM_TESTS_PARAMS_SEARCH_SUPPORT_H
#define ZYM_TESTS_PARAMS_SEARCH_SUPPORT_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "dmRingBonds.h"
#include "fixture.h"
#include "pa.h"
#include "paInternal.h"
#include "rings.h"
#include "settings.h"

namespace pt {

// An ATOMTYPES line for index and name with the seven properties of t.
inline std::string typeLine(int index, const std::string& name, const pa_Atom* t)
{
    std::ostringstream s;
    s << index << ' ' << name;
    for (int i = 0; i < pa_nAtomProperties; ++i) s << ' ' << t->props[i];
    s << '\n';
    return s.str();
}

// An ATOMTYPES line from the seven properties themselves.
inline std::string typeLine(int index, const std::string& name, int g, int z, int h, int c, int nH, int ring,
                            int next)
{
    pa_Atom t;
    const int p[pa_nAtomProperties] = {g, z, h, c, nH, ring, next};
    for (int i = 0; i < pa_nAtomProperties; ++i) t.props[i] = p[i];
    return typeLine(index, name, &t);
}

// An atom type with the given properties and its discriminator.
inline pa_Atom makeType(int g, int z, int h, int c, int nH, int ring, int next)
{
    pa_Atom t;
    const int p[pa_nAtomProperties] = {g, z, h, c, nH, ring, next};
    for (int i = 0; i < pa_nAtomProperties; ++i) t.props[i] = p[i];
    pa_setAtomDiscStr(&t);
    return t;
}

// A fragment with its ring bonds marked, as typing expects.
inline zt::FragPtr ringFrag(const std::string& atoms, const std::string& bonds)
{
    return zt::marked(zt::makeFrag(atoms, bonds));
}

// A parameter context that purges itself.
class Context {
public:
    explicit Context(db_Frag* frag) : p_(pa_createParam(frag)) {}
    ~Context()
    {
        if (p_) pa_purgeParam(p_);
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    pa_Param* get() const { return p_; }

private:
    pa_Param* p_;
};

// An atom type of a molecule atom that purges itself.
class Type {
public:
    Type(pa_Param* p, db_Atom* a, int nH = 0) : t_(pa_cAtom(p, a, nH)) {}
    ~Type()
    {
        if (t_) pa_purgeAtom(t_);
    }
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;
    pa_Atom* get() const { return t_; }
    pa_Atom* operator->() const { return t_; }

private:
    pa_Atom* t_;
};

// Each test reads its own parameter file: write it with useFile (the setting
// "forceField.filename" names it for the rest of the test). The header is purged
// and the discriminator weights are put back before and after every test.
class ParamFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pa_purgePAHeader();
        pa_resetDiscriminatorWeights();
    }
    void TearDown() override
    {
        pa_purgePAHeader();
        pa_resetDiscriminatorWeights();
        fileSetting_.reset();
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    // Writes text as this test's parameter file and names it in the setting.
    void useFile(const std::string& text)
    {
        if (path_.empty()) {
            const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
            path_ = ::testing::TempDir() + "zympa_" + std::to_string(::getpid()) + "_" + info->test_suite_name() +
                    "_" + info->name() + ".par";
        }
        std::ofstream out(path_, std::ios::trunc);
        out << text;
        out.close();
        if (!fileSetting_) fileSetting_.reset(new zt::ScopedSetting("forceField.filename", path_));
    }

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<zt::ScopedSetting> fileSetting_;
};

}  // namespace pt

#endif
