/*
 * Writes, damages and reads the binary file that keeps the edits of single points, grouped by
 * scan, and then loads such files through projects. Good files come from the real writer; files
 * with false counts are put together byte by byte in the older layout. Reading checks what the
 * file can tell by itself, such as order, ranges and size. Whether a point count fits its scan is
 * decided when a project opens, and a mismatch there fails the whole opening.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/ZTUserEditsFile.h"
#include "tests/support/KvGeTestHooks.h"
#include "tests/support/ZTEngineProjects.h"
#include "tests/support/ZTEngineScans.h"
#include "tests/support/ZTEngineScratch.h"

namespace {

using namespace Velmora::Zentara;
using Data::ZTPointEdit;
using Data::ZTStoredEdits;
using Data::ZTUserEditsFile;
using Foundation::ZTCode;
using Foundation::ZTUUID;

// Edits filed under this id are matched with a.ply in the project test, while kScanB stands for a
// scan that project lacks.
const ZTUUID kScanA = zttest::siteScanId(0);
const ZTUUID kScanB("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");

// The red value is the mark by which tests tell edits apart. The mask says which fields count, so
// a deletion sets both its mask bit and the flag.
ZTPointEdit colored(std::uint8_t red, bool deleted = false) {
    ZTPointEdit edit;
    edit.mask = ZTPointEdit::kColor | (deleted ? ZTPointEdit::kDeleted : 0);
    edit.color = {red, 2, 3, 255};
    edit.deleted = deleted;
    return edit;
}

// The point count is that of the scan, not of the edits, and edited points run from 0 to one below
// it. An empty list gives an entry that the writer leaves out.
ZTStoredEdits storedOf(const ZTUUID& scan, std::uint32_t points,
                       const std::vector<std::pair<std::uint32_t, ZTPointEdit>>& edits) {
    ZTStoredEdits s;
    s.scan = scan;
    s.pointCount = points;
    for (const auto& [point, edit] : edits) EXPECT_TRUE(s.edits.append({point, edit}));
    return s;
}

// The file's bytes as the writer lays them out.
std::string written(zttest::ScratchFolder& folder, const std::vector<ZTStoredEdits>& scans) {
    std::vector<const ZTStoredEdits*> pointers;
    for (const ZTStoredEdits& s : scans) pointers.push_back(&s);
    EXPECT_EQ(ZTUserEditsFile::write(folder / "edits.zte", pointers), ZTCode::ztOK);
    return zttest::ScratchFolder::read(folder / "edits.zte");
}

// Lowest byte first: 60 becomes 3C 00 00 00. It overwrites four bytes in place, so the string must
// already reach to at + 4.
void putU32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = char((v >> (8 * k)) & 0xFF);
}

// Eight bytes of signature, then the version at 8 and the number of scans at 12.
constexpr std::size_t kFileHeader = 16;
// Sixteen bytes of id, then the point count at 16 and the edit count at 20.
constexpr std::size_t kScanHeader = 24;         // of the first version
constexpr std::size_t kWrittenScanHeader = 32;  // with the scan file's generation
constexpr std::size_t kRecord = 36;

// A file of one scan with one colour edit, its counts as given.
std::string oneEdit(const ZTUUID& scan, std::uint32_t pointCount, std::uint32_t point,
                    std::uint32_t scanCount = 1, std::uint32_t editCount = 1) {
    // The length is given because the signature ends in a zero byte, at which a plain C string
    // would stop.
    std::string bytes("ZTEDITS\0", 8);
    // The size is 16 + 24 + 36 = 76 bytes whatever the counts claim; fields not set below stay
    // zero.
    bytes.resize(kFileHeader + kScanHeader + kRecord, '\0');
    putU32(bytes, 8, 1);
    putU32(bytes, 12, scanCount);
    std::memcpy(bytes.data() + kFileHeader, scan.getBytes().data(), 16);
    putU32(bytes, kFileHeader + 16, pointCount);
    putU32(bytes, kFileHeader + 20, editCount);
    putU32(bytes, kFileHeader + kScanHeader, point);
    bytes[kFileHeader + kScanHeader + 4] = char(ZTPointEdit::kColor);
    return bytes;
}

TEST(EngineUserEditsFile, WrittenEditsReadBackEqual) {
    zttest::ScratchFolder folder;
    std::vector<ZTStoredEdits> scans;
    scans.push_back(storedOf(kScanA, 100, {{3, colored(9)}, {99, colored(8, true)}}));
    scans.push_back(storedOf(kScanB, 7, {}));  // left out: no edits
    written(folder, scans);
    std::vector<ZTStoredEdits> read;
    ASSERT_EQ(ZTUserEditsFile::read(folder / "edits.zte", read), ZTCode::ztOK);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].scan, kScanA);
    EXPECT_EQ(read[0].pointCount, 100u);
    ASSERT_EQ(read[0].edits.getSize(), 2u);
    EXPECT_EQ(read[0].edits[0].point, 3u);
    EXPECT_EQ(read[0].edits[0].edit.color.x, 9);
    EXPECT_EQ(read[0].edits[1].point, 99u);
    EXPECT_EQ(read[0].edits[1].edit.mask, ZTPointEdit::kColor | ZTPointEdit::kDeleted);
    EXPECT_TRUE(read[0].edits[1].edit.deleted);
    EXPECT_EQ(folder.files(), std::vector<std::string>{"edits.zte"});
}

TEST(EngineUserEditsFile, FailedReadsLeaveTheOutputAlone) {
    zttest::ScratchFolder folder;
    std::vector<ZTStoredEdits> two;
    two.push_back(storedOf(kScanA, 50, {{1, colored(1)}}));
    two.push_back(storedOf(kScanB, 60, {{2, colored(2)}, {5, colored(5)}}));
    const std::string good = written(folder, two);
    // The first scan has one edit, so the second starts at 16 + 32 + 36 = 84 and its second record
    // at 84 + 32 + 36 = 152. With damage this late, a reader that added scans as it went would
    // already have added the first.
    const std::size_t secondScan = kFileHeader + kWrittenScanHeader + kRecord;
    const std::size_t secondEdit = secondScan + kWrittenScanHeader + kRecord;
    struct Case {
        const char* what;
        std::string bytes;
        ZTCode code;
    };
    std::vector<Case> cases = {
        {"second scan cut short", good.substr(0, good.size() - 1), ZTCode::ztFileCorrupt},
        {"bytes after the last scan", good + "x", ZTCode::ztFileCorrupt},
        {"later version", good, ZTCode::ztFutureFileFormat},
        {"second scan's edits out of order", good, ZTCode::ztFileCorrupt},
        {"second scan's edit past its points", good, ZTCode::ztFileCorrupt},
        {"second scan listed twice for one generation", good, ZTCode::ztFileCorrupt},
        {"unknown edit field", good, ZTCode::ztFileCorrupt},
    };
    // The version set here must stay above the newest one the reader knows.
    putU32(cases[2].bytes, 8, 3);
    putU32(cases[3].bytes, secondEdit, 1);
    putU32(cases[4].bytes, secondEdit, 60);
    std::memcpy(cases[5].bytes.data() + secondScan, kScanA.getBytes().data(), 16);
    cases[6].bytes[secondEdit + 4] = char(0x40);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        folder.write("bad.zte", k.bytes);
        std::vector<ZTStoredEdits> out;
        // The output starts with an entry of its own, so both clearing it and adding to it would
        // be seen.
        out.push_back(storedOf(kScanB, 3, {{0, colored(77)}}));
        EXPECT_EQ(ZTUserEditsFile::read(folder / "bad.zte", out), k.code);
        ASSERT_EQ(out.size(), 1u) << "nothing added, nothing taken";
        EXPECT_EQ(out[0].pointCount, 3u);
        ASSERT_EQ(out[0].edits.getSize(), 1u);
        EXPECT_EQ(out[0].edits[0].edit.color.x, 77);
    }
    std::vector<ZTStoredEdits> out(1);
    EXPECT_EQ(ZTUserEditsFile::read(folder / "missing.zte", out), ZTCode::ztFileNotExist);
    EXPECT_EQ(out.size(), 1u);
}

// 76 bytes may claim any number of points; only a scan with that many can
// confirm it, so nothing is sized from the claim.
// However many scans come before, a scan listed again for one generation is
// refused; for another generation it is not.
TEST(EngineUserEditsFile, AScanListedAgainAmongThousandsIsRefusedForItsGenerationOnly) {
    zttest::ScratchFolder folder;
    constexpr std::uint32_t kScans = 3000;
    std::vector<ZTStoredEdits> scans;
    for (std::uint32_t k = 0; k < kScans; ++k) {
        scans.push_back(storedOf(zttest::numberedScanId(k), 10, {{1, colored(1)}}));
        // Scan 17 gets generation 17 % 3 = 2. Adding it again with 2 repeats a pair of id and
        // generation, while 7 is used by no other entry.
        scans.back().generation = k % 3;
    }
    for (const auto& [generation, code] : {std::pair{std::uint64_t(17 % 3), ZTCode::ztFileCorrupt},
                                           std::pair{std::uint64_t(7), ZTCode::ztOK}}) {
        SCOPED_TRACE(generation);
        scans.push_back(storedOf(zttest::numberedScanId(17), 10, {{2, colored(2)}}));
        scans.back().generation = generation;
        written(folder, scans);
        std::vector<ZTStoredEdits> read;
        EXPECT_EQ(ZTUserEditsFile::read(folder / "edits.zte", read), code);
        EXPECT_EQ(read.size(), code == ZTCode::ztOK ? kScans + 1 : 0);
        scans.pop_back();
    }
}

TEST(EngineUserEditsFile, CountsAreCheckedBeforeAnythingIsSizedFromThem) {
    zttest::ScratchFolder folder;
    const std::uint32_t most = 0xFFFFFFFFu;
    {
        // The claim is 4294967295 points. Even one bit for each would take 512 MiB, far over this
        // ceiling of 1 MiB.
        kvtest::AllocationCeiling ceiling(std::size_t(1) << 20);
        std::vector<ZTStoredEdits> out;
        ASSERT_EQ(ZTUserEditsFile::read(folder.write("e.zte", oneEdit(kScanA, most, most - 1)), out),
                  ZTCode::ztOK);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].pointCount, most);
        EXPECT_LT(kvtest::AllocationCeiling::largest(), std::size_t(1) << 20);
    }
    // Counts of scans or edits the file cannot hold.
    for (const auto& [scans, edits] : {std::pair{most, 1u}, std::pair{2u, 1u}, std::pair{1u, most},
                                       std::pair{1u, 2u}}) {
        std::vector<ZTStoredEdits> out;
        // The file ends after one record. A second scan needs at least 24 more bytes, a second
        // edit 36 more, and the largest edit count about 144 GiB, so each claim must fail against
        // the file's size.
        EXPECT_EQ(ZTUserEditsFile::read(folder.write("e.zte", oneEdit(kScanA, most, 0, scans, edits)),
                                        out),
                  ZTCode::ztFileCorrupt)
            << scans << " " << edits;
    }
}

TEST(EngineUserEditsFile, AProjectTakesOnlyEditsMadeOnItsScansAsTheyAre) {
    zttest::ScratchFolder folder;
    constexpr std::uint32_t kPoints = 500;
    ASSERT_TRUE(zttest::writeSweep(folder / "a.ply", kPoints, Data::kColumnColors));
    zttest::writeSite(folder, {{"a.ply", {}}});
    struct Case {
        const char* what;
        std::string edits;
        ZTCode code;
    };
    // The count must equal the scan's 500 exactly, even though the edited point 7 exists either
    // way. Edits of a scan the project lacks have nothing to be compared with and do not stop it
    // from opening.
    const Case cases[] = {
        {"as many points as the scan", oneEdit(kScanA, kPoints, kPoints - 1), ZTCode::ztOK},
        {"the most points a file can claim", oneEdit(kScanA, 0xFFFFFFFFu, 7), ZTCode::ztFileCorrupt},
        {"one point more", oneEdit(kScanA, kPoints + 1, 7), ZTCode::ztFileCorrupt},
        {"one point fewer", oneEdit(kScanA, kPoints - 1, 7), ZTCode::ztFileCorrupt},
        {"another scan's edits", oneEdit(kScanB, 0xFFFFFFFFu, 7), ZTCode::ztOK},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        folder.write("site.support/edits.zte", k.edits);
        kvtest::AllocationCeiling ceiling(std::size_t(64) << 20);
        ZTCode code = ZTCode::ztFailed;
        const auto project = zttest::openSite(folder, Data::ZTFileAccess::ReadOnly, code);
        EXPECT_EQ(code, k.code);
        EXPECT_EQ(project.get() != nullptr, k.code == ZTCode::ztOK);
    }
}

// The edits of hundreds of scans, listed in another order than the scans,
// some also for a later version of their scan file, each land on their own
// scan; a project loaded without them keeps every one when it saves.
TEST(EngineUserEditsFile, EditsOfManyScansLandOnTheirOwnScans) {
    zttest::ScratchFolder folder;
    constexpr std::uint32_t kScans = 300;
    constexpr std::uint32_t kPoints = 40;
    ASSERT_TRUE(zttest::writeSweep(folder / "one.ply", kPoints, Data::kColumnColors));
    Data::ZTProjectRecord record;
    record.name = Foundation::ZTString("many");
    for (std::uint32_t k = 0; k < kScans; ++k) {
        const std::string name = "s" + std::to_string(k) + ".ply";
        // The scans are copies of one file, so their points cannot show a mix-up; the painted
        // point and its red value have to.
        std::filesystem::copy_file(folder / "one.ply", folder / name);
        record.scans.push_back({zttest::numberedScanId(k), name, Foundation::ZTTransform()});
    }
    folder.write("site.ztp", Data::ZTProjectFile::format(record));
    // Scan k has point k % kPoints painted k % 200, unless k % 5 == 4.
    const auto painted = [](std::uint32_t k) { return k % 5 != 4; };
    std::vector<ZTStoredEdits> stored;
    for (std::uint32_t k = kScans; k-- > 0;) {
        if (!painted(k)) continue;
        stored.push_back(
            storedOf(zttest::numberedScanId(k), kPoints, {{k % kPoints, colored(k % 200)}}));
        // Scan 45, for example, has point 5 painted 45 and also this second entry, for 39 points
        // in generation 1. It must be neither applied nor taken as a mismatch with the scan's 40
        // points; red 250 lies above the regular values, which end at 199.
        if (k % 3 != 0) continue;
        stored.push_back(storedOf(zttest::numberedScanId(k), kPoints - 1, {{0, colored(250)}}));
        stored.back().generation = 1;
    }
    // Collected only once the vector is complete, since growing it could move the entries and
    // leave the pointers dangling.
    std::vector<const ZTStoredEdits*> pointers;
    for (const ZTStoredEdits& s : stored) pointers.push_back(&s);
    ASSERT_EQ(ZTUserEditsFile::write(folder.write("site.support/edits.zte", ""), pointers),
              ZTCode::ztOK);
    // The extra parameter is the index of the one scan with an additional edit; kScans matches no
    // index and so means none. A failed ASSERT leaves only this lambda, not the test.
    const auto expectOwnEdits = [&](const Data::ZTProject& project, std::uint32_t extra) {
        ASSERT_EQ(project.getNumberOfScans(), std::int32_t(kScans));
        for (std::uint32_t k = 0; k < kScans; ++k) {
            SCOPED_TRACE(k);
            const Data::ZTUserEdits& edits = project.getScanAt(std::int32_t(k))->data()->edits();
            EXPECT_EQ(edits.getCount(), (painted(k) ? 1u : 0u) + (k == extra ? 1u : 0u));
            if (painted(k)) {
                ASSERT_NE(edits.find(k % kPoints), nullptr);
                EXPECT_EQ(edits.find(k % kPoints)->color.x, k % 200);
            }
        }
    };
    ZTCode code = ZTCode::ztFailed;
    expectOwnEdits(*zttest::openSite(folder, Data::ZTFileAccess::ReadOnly, code), kScans);
    ASSERT_EQ(code, ZTCode::ztOK);

    const std::uint32_t edited = 7;
    {
        // Opened without user edits, the project does not hold the stored ones. Saving must
        // therefore merge the new edit with those in the file, even within scan 7, which has to
        // end with two: point 7 from the file and point 39 from here. The block releases the
        // project before the folder is opened again.
        auto project = Data::ZTProject::loadFromFile(
            Foundation::ZTString((folder / "site.ztp").u16string().c_str()),
            Data::ZTFileAccess::ReadWrite, Data::ZTProjectUserEdits::None, code);
        ASSERT_TRUE(project.get());
        Data::ZTScanData& data = *project->getScanAt(edited)->data();
        ASSERT_TRUE(data.edits().apply(kPoints - 1, colored(99), kPoints));
        // The edit went straight into the data, so the change is flagged by hand before saving.
        data.setEditsTouched(true);
        ASSERT_EQ(project->save(), ZTCode::ztOK);
    }
    const auto project = zttest::openSite(folder, Data::ZTFileAccess::ReadOnly, code);
    ASSERT_EQ(code, ZTCode::ztOK);
    expectOwnEdits(*project, edited);
    EXPECT_EQ(project->getScanAt(edited)->data()->edits().find(kPoints - 1)->color.x, 99);
}

}  // namespace
