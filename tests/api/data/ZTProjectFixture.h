/*
 * Gives each test a project newly written to disk, known both by its native path and by the
 * wrapper's string, and a way to open it with chosen access. SetUp has to run before open, since
 * it fills in the path that open loads. Beside the fixture stand ready-made iteration settings and
 * an exact point comparison for reading, editing and comparing points.
 */
#pragma once

// The fixture of the project wrapper's tests: a project of two scans
// written into a scratch folder, opened through the wrapper.
#include <gtest/gtest.h>

#include <filesystem>

#include "api/data/ZTProject.h"
#include "tests/support/ZTManagedProjectFiles.h"

namespace zttest::projectfixture {

namespace M = Velmora::Zentara::Managed;
namespace F = Velmora::Zentara::Foundation;
namespace D = Velmora::Zentara::Data;
using Files = zttest::ManagedProjectFiles;
using M::ZTCode;
using M::ZTFileAccess;
using M::ZTProjectUserEdits;
using Runtime::makeRef;
using Runtime::Ref;
using Runtime::String;

using Settings = M::ZTPointIteratorSettings;
using Points = Ref<Runtime::List<M::ZTPoint>>;

inline Ref<Settings> reading() { return makeRef<Settings>(); }
// The arguments are read-only, visible-only and density. The first false is what lets ModifyPoint
// accept an edit that it refuses with reading().
inline Ref<Settings> writing() { return makeRef<Settings>(false, false, -1.0); }

// Compares with == and no tolerance, so a NaN component makes two points unequal. The index counts
// too, but get_Intensity is left out and needs its own check.
inline bool samePoint(const M::ZTPoint& a, const M::ZTPoint& b) {
    const auto& pa = a.get_Position();
    const auto& pb = b.get_Position();
    const auto& na = a.get_Normal();
    const auto& nb = b.get_Normal();
    const auto& ca = a.get_Color();
    const auto& cb = b.get_Color();
    return pa.x == pb.x && pa.y == pb.y && pa.z == pb.z && na.x == nb.x && na.y == nb.y &&
           na.z == nb.z && ca.r == cb.r && ca.g == cb.g && ca.b == cb.b && ca.a == cb.a &&
           a.get_Deleted() == b.get_Deleted() && a.get_ReadOnly() == b.get_ReadOnly() &&
           a.get_HasClassification() == b.get_HasClassification() &&
           a.get_Classification() == b.get_Classification() &&
           a.get_HasItensity() == b.get_HasItensity() &&
           a.get_NormalizedIntensity() == b.get_NormalizedIntensity() &&
           a.get_Region() == b.get_Region() && a.get_Index() == b.get_Index();
}

class ZTProjectFiles : public testing::Test {
protected:
    void SetUp() override {
        path = Files::write(folder);
        ASSERT_FALSE(path.empty());
        file = Files::managedPath(path);
    }

    Ref<M::ZTProject> open(ZTFileAccess access = ZTFileAccess::ReadWrite,
                           ZTProjectUserEdits edits = ZTProjectUserEdits::All) const {
        auto project = makeRef<M::ZTProject>();
        // EXPECT, because a fatal assertion cannot stand in a function that returns a value. After
        // a failed load the caller still gets a wrapper, but one without a project.
        EXPECT_EQ(project->LoadFromFile(file, access, edits), ZTCode::ztOK);
        return project;
    }

    zttest::ScratchFolder folder;
    std::filesystem::path path;
    String file;
};

}  // namespace zttest::projectfixture
