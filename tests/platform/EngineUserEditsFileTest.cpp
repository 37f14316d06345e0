#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/ZTUserEditsFile.h"
#include "tests/support/ZTEngineScratch.h"

namespace {

using namespace Velmora::Zentara;
using Data::ZTPointEdit;
using Data::ZTStoredEdits;
using Data::ZTUserEditsFile;
using Foundation::ZTCode;
using Foundation::ZTUUID;

const ZTUUID kScanA("11111111-2222-3333-4444-555555555555");
const ZTUUID kScanB("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");

ZTPointEdit colored(std::uint8_t red, bool deleted = false) {
    ZTPointEdit edit;
    edit.mask = ZTPointEdit::kColor | (deleted ? ZTPointEdit::kDeleted : 0);
    edit.color = {red, 2, 3, 255};
    edit.deleted = deleted;
    return edit;
}

ZTStoredEdits storedOf(const ZTUUID& scan, std::uint32_t points,
                       const std::vector<std::pair<std::uint32_t, ZTPointEdit>>& edits) {
    ZTStoredEdits s;
    s.scan = scan;
    s.pointCount = points;
    for (const auto& [point, edit] : edits) EXPECT_TRUE(s.edits.apply(point, edit, points));
    return s;
}

// The file's bytes as the writer lays them out.
std::string written(zttest::ScratchFolder& folder, const std::vector<ZTStoredEdits>& scans) {
    std::vector<const ZTStoredEdits*> pointers;
    for (const ZTStoredEdits& s : scans) pointers.push_back(&s);
    EXPECT_EQ(ZTUserEditsFile::write(folder / "edits.zte", pointers), ZTCode::ztOK);
    return zttest::ScratchFolder::read(folder / "edits.zte");
}

void putU32(std::string& bytes, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = char((v >> (8 * k)) & 0xFF);
}

constexpr std::size_t kFileHeader = 16;
constexpr std::size_t kScanHeader = 24;
constexpr std::size_t kRecord = 36;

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
    ASSERT_EQ(read[0].edits.getCount(), 2u);
    ASSERT_NE(read[0].edits.find(3), nullptr);
    EXPECT_EQ(read[0].edits.find(3)->color.x, 9);
    EXPECT_TRUE(read[0].edits.isDeleted(99));
    EXPECT_EQ(folder.files(), std::vector<std::string>{"edits.zte"});
}

TEST(EngineUserEditsFile, FailedReadsLeaveTheOutputAlone) {
    zttest::ScratchFolder folder;
    std::vector<ZTStoredEdits> two;
    two.push_back(storedOf(kScanA, 50, {{1, colored(1)}}));
    two.push_back(storedOf(kScanB, 60, {{2, colored(2)}, {5, colored(5)}}));
    const std::string good = written(folder, two);
    const std::size_t secondScan = kFileHeader + kScanHeader + kRecord;
    const std::size_t secondEdit = secondScan + kScanHeader + kRecord;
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
        {"second scan listed twice", good, ZTCode::ztFileCorrupt},
        {"unknown edit field", good, ZTCode::ztFileCorrupt},
    };
    putU32(cases[2].bytes, 8, 2);
    putU32(cases[3].bytes, secondEdit, 1);
    putU32(cases[4].bytes, secondEdit, 60);
    std::memcpy(cases[5].bytes.data() + secondScan, kScanA.getBytes().data(), 16);
    cases[6].bytes[secondEdit + 4] = char(0x40);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        folder.write("bad.zte", k.bytes);
        std::vector<ZTStoredEdits> out;
        out.push_back(storedOf(kScanB, 3, {{0, colored(77)}}));
        EXPECT_EQ(ZTUserEditsFile::read(folder / "bad.zte", out), k.code);
        ASSERT_EQ(out.size(), 1u) << "nothing added, nothing taken";
        EXPECT_EQ(out[0].pointCount, 3u);
        ASSERT_NE(out[0].edits.find(0), nullptr);
        EXPECT_EQ(out[0].edits.find(0)->color.x, 77);
    }
    std::vector<ZTStoredEdits> out(1);
    EXPECT_EQ(ZTUserEditsFile::read(folder / "missing.zte", out), ZTCode::ztFileNotExist);
    EXPECT_EQ(out.size(), 1u);
}

}  // namespace
