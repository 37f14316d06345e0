// A process saving a project and deleting points in a loop is killed at
// random moments; after every kill the project loads with its edits and
// every file reads whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/ZTProject.h"
#include "tests/support/ZTEngineProjects.h"
#include "tests/support/ZTEngineScans.h"
#include "tests/support/ZTEngineScratch.h"

namespace {

using namespace Velmora::Zentara;
using Data::ZTProject;
using Foundation::ZTCode;
using Foundation::ZTSharedPtr;

constexpr int kKills = 50;

ZTSharedPtr<ZTProject> open(const zttest::ScratchFolder& folder, ZTCode& code) {
    return zttest::openSite(folder, Data::ZTFileAccess::ReadWrite, code);
}

// One round of the work that is killed: a colour kept on point 1 of every
// scan, a few points near its end deleted, saved, then deleted for good.
bool round(const zttest::ScratchFolder& folder, unsigned turn) {
    ZTCode code = ZTCode::ztFailed;
    auto project = open(folder, code);
    if (!project.get()) return false;
    for (std::int32_t s = 0; s < project->getNumberOfScans(); ++s) {
        Data::ZTScanData& data = *project->getScanAt(s)->data();
        const std::uint32_t n = data.columns().size();
        Data::ZTPointEdit paint;
        paint.mask = Data::ZTPointEdit::kColor;
        paint.color = {std::uint8_t(turn), 1, 2, 255};
        Data::ZTPointEdit gone;
        gone.mask = Data::ZTPointEdit::kDeleted;
        gone.deleted = true;
        if (!data.edits().apply(1, paint, n)) return false;
        for (std::uint32_t k = 2; k < 5; ++k) {
            if (!data.edits().apply(n - 7 * k, gone, n)) return false;
        }
        data.setEditsTouched(true);
    }
    return project->save() == ZTCode::ztOK && project->permanentlyDeletePoints();
}

std::vector<std::string> temporaries(const zttest::ScratchFolder& folder) {
    std::vector<std::string> names;
    for (const std::string& name : folder.files()) {
        if (name.find(".tmp") != std::string::npos) names.push_back(name);
    }
    return names;
}

// What a kill at any moment must leave: a project that loads, with the
// colour of point 1 on each scan once a save has been made, and files that
// read whole.
void expectWhole(const zttest::ScratchFolder& folder, int kill) {
    SCOPED_TRACE(kill);
    ZTCode code = ZTCode::ztFailed;
    auto project = open(folder, code);
    ASSERT_EQ(code, ZTCode::ztOK);
    const bool saved = std::filesystem::exists(folder / "site.support/edits.zte");
    for (std::int32_t s = 0; s < project->getNumberOfScans(); ++s) {
        const Data::ZTScanData& data = *project->getScanAt(s)->data();
        if (saved) {
            const Data::ZTPointEdit* edit = data.edits().find(1);
            ASSERT_NE(edit, nullptr) << "scan " << s;
            EXPECT_EQ(edit->color.y, 1);
        }
        Data::ZTScanInfo info;
        Data::ZTScanColumns columns;
        EXPECT_EQ(Data::ZTPlyFile::read(data.path(), info, columns), ZTCode::ztOK);
        EXPECT_EQ(columns.size(), data.columns().size());
    }
    std::vector<Data::ZTStoredEdits> stored;
    if (saved) {
        EXPECT_EQ(Data::ZTUserEditsFile::read(folder / "site.support/edits.zte", stored),
                  ZTCode::ztOK);
    }
    // What one kill leaves: at most a temporary file of each target.
    EXPECT_LE(temporaries(folder).size(), 4u);
}

TEST(EngineProjectKills, SavesAndDeletionsSurviveKillsAtAnyMoment) {
    zttest::ScratchFolder folder;
    ASSERT_TRUE(zttest::writeSweep(folder / "a.ply", 12000, Data::kAllColumns, "scan A"));
    ASSERT_TRUE(zttest::writeSweep(folder / "raw/b.ply", 6000, Data::kColumnColors, "scan B"));
    zttest::writeSite(folder, {{"a.ply", {}}, {"raw/b.ply", {}}});

    // Kills fall anywhere in a round or two, however fast this build is.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(round(folder, 0));
    const auto roundTime = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    std::mt19937 random(20261227);
    std::uniform_int_distribution<long> moment(0, 2 * roundTime.count());

    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned turn = 1;; ++turn) {
                if (!round(folder, turn)) ::_exit(3);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the work itself failed: " << WEXITSTATUS(status);
        expectWhole(folder, kill);
        if (HasFatalFailure()) return;
    }
    // The next writes take the temporary files of the killed ones away.
    ASSERT_TRUE(round(folder, 1));
    EXPECT_EQ(temporaries(folder), std::vector<std::string>{});
}

}  // namespace
