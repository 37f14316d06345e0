/*
 * Checks how a file is replaced as a whole: begin opens a transaction for a target, write adds
 * bytes, and commit puts the result in the target's place. The tests look at what remains in the
 * folder, at the permissions and links of the target, and at the number of flushes. They work on
 * real files in a scratch folder, since locks, modes and links are part of the behaviour.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/engine/ZTFileTransaction.h"
#include "tests/support/ZTEngineScratch.h"

namespace {

using namespace Velmora::Zentara;
using Data::ZTFileTransaction;
using Foundation::ZTCode;

// Runs the whole sequence for one target. A failed begin returns its code before anything is
// written, and commit(true) allows an existing target to be replaced.
ZTCode writeWhole(const std::filesystem::path& target, std::string_view bytes) {
    ZTFileTransaction file;
    if (const ZTCode code = file.begin(target); code != ZTCode::ztOK) return code;
    file.write(bytes.data(), bytes.size());
    return file.commit(true);
}

// A killed save leaves its temporary file behind; the next write of the
// same target takes it away, and only files of that target's own pattern
// that no writer still holds.
TEST(EngineFileTransaction, StaleTemporaryFilesOfTheTargetGoWithItsNextWrite) {
    zttest::ScratchFolder folder;
    // The second suffix is the largest unsigned 64-bit number, so the whole range of such numbers
    // has to be recognised as a stale suffix.
    const std::vector<std::string> stale = {"scan.ply.tmp1", "scan.ply.tmp18446744073709551615"};
    // Near misses that must survive: a suffix without digits or with a letter, sign or space, the
    // name of another target, a missing dot, and a matching name in a subfolder.
    const std::vector<std::string> others = {
        "scan.ply.tmp",     "scan.ply.tmp12a",  "scan.ply.tmpx1", "scan.ply.tmp-1",
        "other.ply.tmp123", "xscan.ply.tmp123", "scan.ply.tmp 1", "scan.plytmp1",
        "sub/scan.ply.tmp5"};
    for (const auto& name : stale) folder.write(name, "left by a killed save");
    for (const auto& name : others) folder.write(name, "not ours");
    // A save still running elsewhere holds its temporary file locked.
    const auto live = folder.write("scan.ply.tmp42", "being written");
    // An flock lock belongs to the open file description, not to the process. A second open of the
    // file in this same process therefore meets the lock just as another program would.
    const int held = ::open(live.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    // The descriptor stays open during this write, because closing it would drop the lock and make
    // the file look stale.
    ASSERT_EQ(writeWhole(folder / "scan.ply", "new"), ZTCode::ztOK);
    ::close(held);
    std::vector<std::string> expected = others;
    expected.push_back("scan.ply");
    expected.push_back("scan.ply.tmp42");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.files(), expected);
    EXPECT_EQ(zttest::ScratchFolder::read(folder / "scan.ply"), "new");
}

mode_t modeOf(const std::filesystem::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0);
    // The mask drops the file type and keeps the permission bits along with the set-id and sticky
    // bits.
    return status.st_mode & 07777;
}

TEST(EngineFileTransaction, AReplacedFileKeepsItsPermissions) {
    zttest::ScratchFolder folder;
    // A file with mode 0444 can still be replaced, because a rename needs write permission on the
    // folder and not on the file.
    for (const mode_t mode : {0640, 0600, 0755, 0444}) {
        SCOPED_TRACE(mode);
        const auto target = folder.write("site.ztp", "old");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        ASSERT_EQ(writeWhole(target, "new"), ZTCode::ztOK);
        EXPECT_EQ(modeOf(target), mode);
        EXPECT_EQ(zttest::ScratchFolder::read(target), "new");
    }
}

// A link inside the folder stays a link, and the file it leads to gets
// the new bytes.
TEST(EngineFileTransaction, WritesThroughALinkReachTheFileItLeadsTo) {
    zttest::ScratchFolder folder;
    const auto data = folder.write("data/scan.ply", "old");
    // The first link is relative and resolves from its own folder; the second is absolute and
    // leads to the first, so a write through it has to follow two steps.
    std::filesystem::create_symlink("data/scan.ply", folder / "near.ply");
    std::filesystem::create_symlink(folder / "near.ply", folder / "far.ply");
    for (const char* link : {"near.ply", "far.ply"}) {
        SCOPED_TRACE(link);
        // Each round writes the link's own name, so the second cannot pass on bytes left by the
        // first.
        ASSERT_EQ(writeWhole(folder / link, link), ZTCode::ztOK);
        EXPECT_TRUE(std::filesystem::is_symlink(folder / link));
        EXPECT_EQ(zttest::ScratchFolder::read(data), link);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "near.ply"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "data")) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"scan.ply"}) << "no temporary file is left";
}

// Renames reach storage only with the folder; the bytes must be there first.
TEST(EngineFileTransaction, ACommitFlushesTheFileBeforeItsRenameAndTheFolderAfter) {
    zttest::ScratchFolder folder;
    // In the first round the target does not exist yet, so commit(false) has nothing to replace.
    // The second round replaces the file the first one made.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        // The counters are shared by all transactions and keep running, so only their differences
        // say something about this commit.
        const auto before = ZTFileTransaction::syncs();
        ZTFileTransaction file;
        ASSERT_EQ(file.begin(folder / "a.ztp"), ZTCode::ztOK);
        file.write("x", 1);
        ASSERT_EQ(file.commit(replace), ZTCode::ztOK);
        const auto after = ZTFileTransaction::syncs();
        EXPECT_EQ(after.files - before.files, 1u);
        EXPECT_EQ(after.folders - before.folders, 1u);
    }
    const auto before = ZTFileTransaction::syncs();
    {
        // Leaves the block without a commit, so its destructor runs before the counters are read
        // again; giving up must cost no flush.
        ZTFileTransaction abandoned;
        ASSERT_EQ(abandoned.begin(folder / "b.ztp"), ZTCode::ztOK);
        abandoned.write("x", 1);
    }
    EXPECT_EQ(ZTFileTransaction::syncs().files, before.files);
    EXPECT_EQ(ZTFileTransaction::syncs().folders, before.folders);
}

}  // namespace
