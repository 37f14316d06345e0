/*
 * Runs projects through loading, editing, saving and permanent deletion on real files in a scratch
 * folder. The fixture writes two scans and a project file that lists them; tests load it, change
 * it through iterators or setters, and often load it again to see what reached the disk. Point
 * indexes combine a scan's slot with the point's number in its file, so deletion has to renumber
 * both points and edits. Failure tests compare file contents before and after, or limit
 * allocations, to show that a refused operation leaves the files alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/ZTBoxSpatialFilter.h"
#include "platform/engine/ZTCylinderSpatialFilter.h"
#include "platform/engine/ZTEngineText.h"
#include "platform/engine/ZTProject.h"
#include "tests/support/KvGeTestHooks.h"
#include "tests/support/ZTEngineProjects.h"
#include "tests/support/ZTEngineScans.h"
#include "tests/support/ZTEngineScratch.h"
#include "tests/support/ZTTestFilters.h"

namespace {

using namespace Velmora::Zentara;
using Data::IZTPointAccessor;
using Data::IZTWritePointAccessor;
using Data::ZTPointIteratorSettings;
using Data::ZTProject;
using Data::ZTProjectFile;
using Data::ZTProjectRecord;
using Foundation::ZTCode;
using Foundation::ZTRotationMatrix;
using Foundation::ZTSharedPtr;
using Foundation::ZTString;
using Foundation::ZTTransform;
using Foundation::ZTUUID;
using V3 = Foundation::ZTVector3T<double>;

constexpr std::uint32_t kPointsA = 3000;
constexpr std::uint32_t kPointsB = 1500;
// A project-wide index holds the scan's slot in the bits from kSlotShift up and the point's number
// in its file below them. kSlot1 + 700 is therefore point 700 of the second scan.
constexpr std::uint64_t kSlot1 = std::uint64_t(1) << Data::ZTPointSelector::kSlotShift;

ZTString text(const std::filesystem::path& path) { return ZTString(path.u16string().c_str()); }

// Callers compare the points visited with the project's full count, so these settings must not
// thin the points out.
ZTPointIteratorSettings settings(bool readOnly = true, bool visibleOnly = false) {
    ZTPointIteratorSettings s;
    s.setIsReadOnly(readOnly);
    s.setIsVisiblePointsOnly(visibleOnly);
    s.setDensity(-1.0);
    return s;
}

const ZTUUID kIdA("11111111-2222-3333-4444-555555555555");
const ZTUUID kIdB("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");

// Scan B uses this transform while scan A keeps the identity, so mixing up the two scans'
// transforms changes positions visibly.
ZTTransform turned() {
    return ZTTransform(ZTRotationMatrix({0.1, -0.2, 0.9}, {1.0, 1.0, 1.0}), {100.0, -20.0, 3.0});
}

ZTProjectRecord sampleRecord() {
    ZTProjectRecord r;
    // The name mixes spaces, a two-byte UTF-8 character, parentheses and a percent sign, so it
    // comes back intact only if the text format escapes and decodes it correctly.
    r.name = Data::ZTEngineText::fromUtf8("North wing \xC3\xA9tage 2 (100%)");
    r.id = ZTUUID("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    r.unit = Foundation::ZTUnitType::Millimeter;
    r.coordinateSystem = ZTString("LOCAL grid 7");
    r.hasUcsTransform = true;
    // One third has no finite decimal or binary form. The written text needs enough digits to give
    // back the very same double, because the transforms are compared by their bytes.
    r.ucsTransform = ZTTransform(ZTRotationMatrix({0.0, 0.0, 0.5}, {1, 1, 1}), {1.0 / 3, 0, 0});
    r.scans.push_back({kIdA, "a.ply", ZTTransform()});
    r.scans.push_back({kIdB, "raw/b.ply", turned()});
    return r;
}

// Gives each test its own folder with a.ply, raw/b.ply and a site.ztp listing both, plus helpers
// to load the project, paint points and read them back. Tests may damage or delete these files
// freely, since SetUp writes them anew for the next test.
class EngineProject : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(zttest::writeSweep(folder / "a.ply", kPointsA, Data::kAllColumns, "scan A"));
        ASSERT_TRUE(zttest::writeSweep(folder / "raw/b.ply", kPointsB,
                                       Data::kColumnColors | Data::kColumnIntensities, "scan B"));
        writeProject(sampleRecord());
    }

    void writeProject(const ZTProjectRecord& r) {
        folder.write("site.ztp", ZTProjectFile::format(r));
    }

    // The code is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value. After a failed load the test goes on with whatever pointer came back.
    ZTSharedPtr<ZTProject> load(Data::ZTFileAccess access = Data::ZTFileAccess::ReadWrite,
                                Data::ZTProjectUserEdits edits = Data::ZTProjectUserEdits::All) {
        ZTCode code = ZTCode::ztFailed;
        auto project = ZTProject::loadFromFile(text(folder / "site.ztp"), access, edits, code);
        EXPECT_EQ(code, ZTCode::ztOK);
        return project;
    }

    // Lists indexes in the order of iteration. With visibleOnly set, points marked deleted are
    // left out; without it they are still listed.
    std::vector<std::uint64_t> indices(const ZTProject& p, bool visibleOnly = false) {
        std::vector<std::uint64_t> out;
        auto it = p.createPointIterator(settings(true, visibleOnly));
        while (it->moveToNextPoint()) out.push_back(it->getPointIndex());
        return out;
    }

    // Sets the colour of point `index` through a batch iterator.
    void paint(ZTProject& p, std::uint64_t index, std::uint8_t red, bool deleted = false) {
        // Write access exists only if the accessor can be cast to IZTWritePointAccessor, which
        // needs settings that are not read-only and a project opened for writing. The changes are
        // then handed over with commitChanges. A failed ASSERT leaves just this helper, and the
        // calling test continues.
        auto it = p.createPointBatchIterator(settings(false));
        ASSERT_TRUE(it->moveToPoint(index));
        auto* write = dynamic_cast<IZTWritePointAccessor*>(&it->getPointAccessor());
        ASSERT_NE(write, nullptr);
        ASSERT_TRUE(write->setColor({red, 0, 0, 255}));
        if (deleted) {
            ASSERT_TRUE(write->setDeleted(true));
        }
        ASSERT_EQ(it->commitChanges(), ZTCode::ztOK);
    }

    // Points of scan A that were not painted carry their number in the file, cut to 8 bits, as
    // red: point 112 reads 112 and point 301 reads 45. The value thus tells which original point
    // now sits at an index. Deleted points can be read too, as the settings do not ask for visible
    // points only.
    std::uint8_t redOf(ZTProject& p, std::uint64_t index) {
        auto it = p.createPointIterator(settings());
        EXPECT_TRUE(it->moveToPoint(index)) << index;
        return it->getPointAccessor().getColor().x;
    }

    zttest::ScratchFolder folder;
};

// Compares the bytes of all 16 doubles without tolerance, so even 0.0 and -0.0 count as different.
// A text form that rounds would fail here.
void expectSameTransform(const ZTTransform& a, const ZTTransform& b) {
    double x[16], y[16];
    a.toColumnMajor(x);
    b.toColumnMajor(y);
    EXPECT_EQ(std::memcmp(x, y, sizeof x), 0);
}

TEST_F(EngineProject, WrittenProjectsReadBackEqual) {
    const ZTProjectRecord written = sampleRecord();
    ASSERT_EQ(ZTProjectFile::write(folder / "copy.ztp", written), ZTCode::ztOK);
    ZTProjectRecord read;
    ASSERT_EQ(ZTProjectFile::read(folder / "copy.ztp", read), ZTCode::ztOK);
    EXPECT_EQ(std::u16string(read.name.getWString()), std::u16string(written.name.getWString()));
    EXPECT_EQ(read.id, written.id);
    EXPECT_EQ(read.unit, written.unit);
    EXPECT_STREQ(read.coordinateSystem.getString(), written.coordinateSystem.getString());
    EXPECT_TRUE(read.hasUcsTransform);
    EXPECT_FALSE(read.hasSurveyTransform);
    expectSameTransform(read.ucsTransform, written.ucsTransform);
    ASSERT_EQ(read.scans.size(), 2u);
    EXPECT_EQ(read.scans[1].id, kIdB);
    EXPECT_EQ(read.scans[1].path, "raw/b.ply");
    expectSameTransform(read.scans[1].fullTransform, turned());

    // Loaded, saved and loaded again: the same project, the same file.
    auto project = load();
    ASSERT_TRUE(project.get());
    EXPECT_EQ(project->getProjectIdentifier(), written.id);
    EXPECT_EQ(project->getUnitType(), Foundation::ZTUnitType::Millimeter);
    EXPECT_EQ(project->getNumberOfScans(), 2);
    EXPECT_EQ(project->getNumberOfStructuredScans(), 0);
    EXPECT_STREQ(project->getScanAt(1)->getName().getString(), "scan B");
    EXPECT_EQ(project->getScanById(ZTString(kIdB.getString()))->getNumberOfPoints(),
              project->getScanAt(1)->getNumberOfPoints());
    // A scan id is found in the plain form and in the legacy form alike, while text that is no id
    // gives -1 instead of an error.
    EXPECT_EQ(project->getIndexOfScan(kIdB.toLegacyString()), 1) << "either text form";
    EXPECT_EQ(project->getIndexOfScan(ZTString("not an id")), -1);
    EXPECT_FALSE(project->getScanAt(2).get());
    EXPECT_FALSE(project->getScanAt(-1).get());
    // Saving a project that was loaded and not changed must reproduce the file byte for byte, so
    // reading and formatting have to be exact inverses. The file list then shows that a save
    // writes edits.zte even without edits and leaves no temporary files behind.
    const std::string before = zttest::ScratchFolder::read(folder / "site.ztp");
    ASSERT_EQ(project->save(), ZTCode::ztOK);
    EXPECT_EQ(zttest::ScratchFolder::read(folder / "site.ztp"), before);
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"a.ply", "copy.ztp", "raw/b.ply",
                                                        "site.support/edits.zte", "site.ztp"}));
}

TEST_F(EngineProject, DamagedOrUnsafeProjectsAreRefused) {
    const std::string good = ZTProjectFile::format(sampleRecord());
    // Makes one change to the good project text, at the first place where `from` occurs. A pattern
    // that is no longer found fails the test, since the case would otherwise run on undamaged
    // text.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        return t;
    };
    // Start of scan A's line, which the transform's numbers follow. Anchoring on it makes the
    // transform cases change scan A's numbers and not those of another line.
    const std::string scanA = std::string("scan ") + kIdA.getString() + " a.ply";
    // A readable scan just outside the project folder. Cases that point to it must be refused for
    // where the path leads, not because the file is missing or broken. Its name contains the
    // scratch folder's name, so tests running side by side do not collide.
    ASSERT_TRUE(zttest::writeSweep(
        folder.path().parent_path() / (folder.path().filename().string() + "-outside.ply"), 10, 0));
    // `up` leads out of the folder, while `alias.ply` and `here` lead back to a.ply. Paths
    // therefore have to be judged by the file they resolve to: the first must count as an invalid
    // path, the other two as a second listing of the same scan.
    std::filesystem::create_directory_symlink(folder.path().parent_path(), folder / "up");
    std::filesystem::create_symlink("a.ply", folder / "alias.ply");
    std::filesystem::create_directory_symlink(".", folder / "here");
    // The header stops before end_header and no vertex data follows.
    folder.write("broken.ply", "ply\nformat binary_little_endian 1.0\nelement vertex 9\n");
    struct Case {
        std::string what;
        std::string text;
        ZTCode code;
    };
    const std::string outside = folder.path().filename().string() + "-outside.ply";
    // Each case breaks one thing and expects the code for it. The flat transform, for example,
    // turns the last 1 of the 3 by 3 part into 0, which makes the matrix singular and gives
    // ztInvalidProject, whereas a line that cannot be parsed gives ztFileCorrupt. The replacement
    // " a.ply" has a leading space so that it matches scan A's path alone.
    const Case cases[] = {
        {"empty", "", ZTCode::ztEmptyFile},
        {"not a project", "hello\n", ZTCode::ztUnknownFileFormat},
        {"later version", with("ztproject 1", "ztproject 2"), ZTCode::ztFutureProject},
        {"unknown line", with("unit ", "colour 3\nunit "), ZTCode::ztFileCorrupt},
        {"cut in a scan line", good.substr(0, good.size() - 20), ZTCode::ztFileCorrupt},
        {"bad id", with("id 0f1e2d3c", "id 0f1e2dxx"), ZTCode::ztFileCorrupt},
        {"unknown unit", with("unit 19", "unit 77"), ZTCode::ztInvalidProject},
        {"flat transform", with(scanA + " 1 0 0 0 1 0 0 0 1", scanA + " 1 0 0 0 1 0 0 0 0"),
         ZTCode::ztInvalidProject},
        {"not-a-number transform", with(scanA + " 1 0 0", scanA + " nan 0 0"),
         ZTCode::ztInvalidProject},
        {"scan listed twice", with("raw/b.ply", "a.ply"), ZTCode::ztDuplicateFiles},
        {"scan listed again through a link", with("raw/b.ply", "alias.ply"),
         ZTCode::ztDuplicateFiles},
        {"scan listed again through a linked folder", with("raw/b.ply", "here/a.ply"),
         ZTCode::ztDuplicateFiles},
        {"id listed twice", with(kIdB.getString(), kIdA.getString()), ZTCode::ztInvalidProject},
        {"missing scan file", with(" a.ply", " gone.ply"), ZTCode::ztFileNotExist},
        {"broken scan file", with(" a.ply", " broken.ply"), ZTCode::ztFileCorrupt},
        {"parent folder", with(" a.ply", " ../" + outside), ZTCode::ztInvalidFilePath},
        {"parent inside", with(" a.ply", " raw/../../" + outside), ZTCode::ztInvalidFilePath},
        {"absolute path",
         with(" a.ply", " " + Data::ZTEngineText::escape((folder / "a.ply").string())),
         ZTCode::ztInvalidFilePath},
        {"backslash", with("raw/b.ply", "raw\\b.ply"), ZTCode::ztInvalidFilePath},
        {"drive", with(" a.ply", " C:a.ply"), ZTCode::ztInvalidFilePath},
        {"dot", with(" a.ply", " ./a.ply"), ZTCode::ztInvalidFilePath},
        {"through a link", with(" a.ply", " up/" + outside), ZTCode::ztInvalidFilePath},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        folder.write("site.ztp", k.text);
        // Starts as a code that no case expects, so a load that fails without setting it is
        // noticed.
        ZTCode code = ZTCode::ztFailed;
        auto project =
            ZTProject::loadFromFile(text(folder / "site.ztp"), Data::ZTFileAccess::ReadWrite,
                                    Data::ZTProjectUserEdits::All, code);
        EXPECT_EQ(code, k.code);
        EXPECT_FALSE(project.get());
    }
    // This file lies outside the scratch folder, so it is removed by hand.
    std::filesystem::remove(folder.path().parent_path() / outside);
    ZTCode code = ZTCode::ztFailed;
    EXPECT_FALSE(ZTProject::loadFromFile(text(folder / "none.ztp"), Data::ZTFileAccess::ReadOnly,
                                         Data::ZTProjectUserEdits::All, code)
                     .get());
    EXPECT_EQ(code, ZTCode::ztFileNotExist);
    // The project on disk is still the last refused case, whose own code is ztInvalidFilePath.
    // Getting ztBadArgument shows that the access value is checked before the project's content is
    // judged.
    EXPECT_FALSE(ZTProject::loadFromFile(text(folder / "site.ztp"), Data::ZTFileAccess(7),
                                         Data::ZTProjectUserEdits::All, code)
                     .get());
    EXPECT_EQ(code, ZTCode::ztBadArgument);
}

// However many scans come before, a repeated id or path is refused; an
// entry that repeats two earlier ones is refused for the earlier of them.
TEST(EngineProjectFile, ScansListedAgainAmongThousandsAreRefused) {
    constexpr std::uint32_t kScans = 3000;
    const auto pathOf = [](std::uint32_t k) { return "scans/" + std::to_string(k) + ".ply"; };
    ZTProjectRecord many = sampleRecord();
    many.scans.clear();
    for (std::uint32_t k = 0; k < kScans; ++k) {
        // These scan files do not exist. That is fine here because parse judges the text alone,
        // while loadFromFile also needs the files.
        many.scans.push_back({zttest::numberedScanId(k), pathOf(k), turned()});
    }
    ZTProjectRecord read;
    ASSERT_EQ(ZTProjectFile::parse(ZTProjectFile::format(many), read), ZTCode::ztOK);
    EXPECT_EQ(read.scans.size(), kScans);
    struct Case {
        const char* what;
        // Numbers below kScans repeat the id or path of that entry; kScans itself is one past the
        // last entry and so is new.
        std::uint32_t id, path;  // kScans for a new one
        ZTCode code;
    };
    // With id 5 and path 2900 the id's entry comes first, giving ztInvalidProject; with the
    // numbers swapped the path's entry does, giving ztDuplicateFiles. When both repeat entry 1234,
    // the id decides.
    const Case cases[] = {
        {"a path listed again", kScans, 17, ZTCode::ztDuplicateFiles},
        {"an id listed again", 2999, kScans, ZTCode::ztInvalidProject},
        {"the id of an entry before the path's", 5, 2900, ZTCode::ztInvalidProject},
        {"the path of an entry before the id's", 2900, 5, ZTCode::ztDuplicateFiles},
        {"an entry listed again", 1234, 1234, ZTCode::ztInvalidProject},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZTProjectRecord record = many;
        record.scans.push_back({zttest::numberedScanId(k.id), pathOf(k.path), ZTTransform()});
        EXPECT_EQ(ZTProjectFile::parse(ZTProjectFile::format(record), read), k.code);
        // The successful parse above left 3000 scans in `read`, so a refused parse has to empty
        // its output and not leave the old content or a partial list.
        EXPECT_TRUE(read.scans.empty());
    }
}

TEST_F(EngineProject, PointsCarryTheirScanAndTransform) {
    auto project = load();
    const auto seen = indices(*project);
    ASSERT_EQ(seen.size(), project->getNumberOfPoints());
    // Scan A's points from 0, scan B's from its slot.
    std::vector<std::uint64_t> expected;
    // Bad points of a sweep are neither visited nor counted, yet they keep their numbers: the
    // indexes have gaps where they lie and are not closed up.
    for (std::uint32_t i = 0; i < kPointsA; ++i) {
        if (!zttest::sweepBad(i)) expected.push_back(i);
    }
    for (std::uint32_t i = 0; i < kPointsB; ++i) {
        if (!zttest::sweepBad(i)) expected.push_back(kSlot1 + i);
    }
    EXPECT_EQ(seen, expected);
    auto it = project->createPointIterator(settings());
    ASSERT_TRUE(it->moveToPoint(kSlot1 + 700));
    const V3 p = it->getPointAccessor().getPosition();
    // The position must equal the file's point multiplied by scan B's transform, with no
    // tolerance.
    const V3 q = turned() * zttest::sweepPoint(700);
    EXPECT_EQ(p.x, q.x);
    EXPECT_EQ(p.y, q.y);
    // The last point of scan B is kSlot1 + 1499, so this index is one past it. The next check uses
    // slot 2, while the two scans fill slots 0 and 1.
    EXPECT_FALSE(it->moveToPoint(kSlot1 + kPointsB)) << "past the scan's end";
    EXPECT_FALSE(it->moveToPoint(2 * kSlot1)) << "no scan in that slot";
    const auto box = project->getBoundingBox();
    EXPECT_LE(box.min.x, 0.0);
    EXPECT_GE(box.max.x, q.x);
}

TEST_F(EngineProject, EditsSurviveSavingWithTheKeepingChoiceOnly) {
    {
        auto project = load();
        paint(*project, 10, 200);
        paint(*project, kSlot1 + 20, 201, true);
        // Marking a point deleted hides it from visible-only iteration but does not lower
        // getNumberOfPoints; permanent deletion does that.
        EXPECT_EQ(indices(*project, true).size(), project->getNumberOfPoints() - 1);
        ASSERT_EQ(project->save(), ZTCode::ztOK);
    }
    {
        auto kept = load(Data::ZTFileAccess::ReadWrite, Data::ZTProjectUserEdits::All);
        EXPECT_EQ(redOf(*kept, 10), 200);
        EXPECT_EQ(redOf(*kept, kSlot1 + 20), 201);
        EXPECT_EQ(indices(*kept, true).size(), kept->getNumberOfPoints() - 1);
    }
    {
        // Without the edits: none shows, and a save keeps them on disk under new ones.
        auto bare = load(Data::ZTFileAccess::ReadWrite, Data::ZTProjectUserEdits::None);
        // The stored edits are on disk but not loaded, so point 10 shows its own red again and the
        // deleted point counts as visible.
        EXPECT_EQ(redOf(*bare, 10), std::uint8_t(10));
        EXPECT_EQ(indices(*bare, true).size(), bare->getNumberOfPoints());
        paint(*bare, 11, 202);
        ASSERT_EQ(bare->save(), ZTCode::ztOK);
    }
    {
        auto kept = load();
        // Point 10 was edited in the first session and point 11 in the one that loaded no edits.
        // Both being there shows that the save merged its edits with those on disk and did not
        // replace them.
        EXPECT_EQ(redOf(*kept, 10), 200);
        EXPECT_EQ(redOf(*kept, 11), 202);
        // Clearing differs from loading without edits: the save that follows removes the stored
        // edits too, as the next load shows.
        kept->clearUserEdits();
        EXPECT_EQ(redOf(*kept, 10), std::uint8_t(10));
        ASSERT_EQ(kept->save(), ZTCode::ztOK);
    }
    auto cleared = load();
    EXPECT_EQ(redOf(*cleared, 11), std::uint8_t(11));
    EXPECT_EQ(indices(*cleared, true).size(), cleared->getNumberOfPoints());
}

TEST_F(EngineProject, ReadOnlyProjectsChangeNothing) {
    auto project = load(Data::ZTFileAccess::ReadOnly);
    const std::string before = zttest::ScratchFolder::read(folder / "site.ztp");
    EXPECT_EQ(project->save(), ZTCode::ztReadOnly);
    EXPECT_EQ(project->setUnitType(Foundation::ZTUnitType::Foot), ZTCode::ztReadOnly);
    EXPECT_EQ(project->setCoordinateSystem(ZTString("x")), ZTCode::ztReadOnly);
    EXPECT_EQ(project->removeScan(ZTString(kIdA.getString())), ZTCode::ztReadOnly);
    EXPECT_FALSE(project->setUCSTransform(ZTTransform()));
    EXPECT_FALSE(project->getScanAt(0)->setFullTransform(turned()));
    EXPECT_EQ(project->copyScansToProjectFolder(), ZTCode::ztReadOnly);
    EXPECT_FALSE(project->permanentlyDeletePoints());
    // Asking for a writable iterator on a read-only project still gives an iterator that moves,
    // but its accessors do not offer the write interface.
    auto it = project->createPointBatchIterator(settings(false));
    ASSERT_TRUE(it->moveToNextBatch(4));
    EXPECT_EQ(dynamic_cast<IZTWritePointAccessor*>(it->getBatch()[1]), nullptr);
    EXPECT_EQ(zttest::ScratchFolder::read(folder / "site.ztp"), before);
    // The refused calls must not even create the support folder, which a successful save would
    // add.
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"a.ply", "raw/b.ply", "site.ztp"}));
}

TEST_F(EngineProject, MetadataChangesAreKeptBySaving) {
    {
        auto project = load();
        EXPECT_EQ(project->setUnitType(Foundation::ZTUnitType(77)), ZTCode::ztBadArgument);
        EXPECT_EQ(project->setUnitType(Foundation::ZTUnitType::IFootAndInch), ZTCode::ztOK);
        // Points are not reprojected into another coordinate system.
        EXPECT_EQ(project->setCoordinateSystem(ZTString("LOCAL grid 7")), ZTCode::ztOK);
        // The system the project already has is accepted, as nothing needs converting. A different
        // one is refused.
        EXPECT_EQ(project->setCoordinateSystem(ZTString("EPSG:4326")),
                  ZTCode::ztUnsupportedCoordSystem);
        ZTTransform t;
        // The sample project has no survey transform, so the getter returns false until one is
        // set.
        EXPECT_FALSE(project->getProjectToSurveyPointsTransform(t));
        EXPECT_TRUE(project->setProjectToSurveyPointsTransform(turned()));
        // A scale of 0 along one axis flattens space and cannot be inverted, so the transform is
        // refused.
        EXPECT_FALSE(
            project->setUCSTransform(ZTTransform(ZTRotationMatrix({0, 0, 0}, {0, 1, 1}), {})));
        ASSERT_TRUE(project->getScanAt(0)->setFullTransform(turned()));
        EXPECT_EQ(project->removeScan(ZTString("nope")), ZTCode::ztBadArgument);
        EXPECT_EQ(project->removeScan(kIdB.toLegacyString()), ZTCode::ztOK);
        ASSERT_EQ(project->save(), ZTCode::ztOK);
    }
    auto again = load();
    EXPECT_EQ(again->getUnitType(), Foundation::ZTUnitType::IFootAndInch);
    ZTTransform t;
    ASSERT_TRUE(again->getProjectToSurveyPointsTransform(t));
    expectSameTransform(t, turned());
    ASSERT_TRUE(again->getScanAt(0)->getFullTransform(t));
    expectSameTransform(t, turned());
    EXPECT_EQ(again->getNumberOfScans(), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "raw/b.ply")) << "removal keeps the file";
}

TEST_F(EngineProject, FiltersAndClipsDecideWhatIterationsSee) {
    using zttest::makeFilter;
    auto project = load();
    const auto box = makeFilter<zttest::AxisBoxFilter>(V3(-1, 2, -2), V3(20, 12, 2));
    const auto half = makeFilter<zttest::HalfSpaceFilter>(V3(1, 0, 0), 10.0);
    // An empty pointer is refused with the nil id, so callers can tell a filter that was added
    // from one that was not.
    EXPECT_EQ(project->addTemporarySpatialFilter({}), ZTUUID::nil());
    const ZTUUID boxId = project->addTemporarySpatialFilter(box);
    ASSERT_NE(boxId, ZTUUID::nil());
    // The flag true keeps the points outside the filter, as the loop below checks; false keeps
    // those inside. A temporary filter keeps whatever is not outside, so a point must pass both
    // tests here.
    const ZTUUID clipId = project->addClip(half, true);
    ASSERT_NE(clipId, ZTUUID::nil());

    using R = Data::ZTSpatialFilter::FilterResult;
    std::uint64_t expected = 0;
    // Created while both filters are in place and read after they are removed. The iterator has to
    // hold on to its own set of filters, or it would visit points that they exclude.
    auto all = project->createPointIterator(settings());
    project->removeAllTemporarySpatialFilters();
    project->removeAllClips();
    // The iterator made before keeps the filters it was made with.
    while (all->moveToNextPoint()) {
        const V3& p = all->getPointAccessor().getPosition();
        expected += 1;
        EXPECT_NE(box->checkPoint(p), R::Outside);
        EXPECT_EQ(half->checkPoint(p), R::Outside);
    }
    // Without this, a project in which nothing passes the filters would satisfy all the checks in
    // the loop.
    ASSERT_GT(expected, 0u);
    project->addTemporarySpatialFilter(box);
    const ZTUUID again = project->addClip(half, true);
    // Despite its name the estimate has to be exact here: it must match the points counted through
    // the iterator under the same filters.
    EXPECT_EQ(project->getNumberOfPointsEstimate(settings()), expected);
    auto it = project->createPointIterator(settings());
    std::uint64_t n = 0;
    while (it->moveToNextPoint()) ++n;
    EXPECT_EQ(n, expected);

    Foundation::ZTBuffer<ZTSharedPtr<Data::ZTSpatialFilter>> filters;
    const auto ids = project->getTemporarySpatialFilters(filters);
    ASSERT_EQ(ids.getSize(), 1u);
    ASSERT_EQ(filters.getSize(), 1u);
    // The list returns the very object that was added, not a copy.
    EXPECT_EQ(filters[0].get(), box.get());
    // Ids of clips and of temporary filters are kept apart, so a clip's id does not remove a
    // filter, even though `clipId` was once valid.
    EXPECT_EQ(project->removeTemporarySpatialFilter(clipId), ZTCode::ztBadArgument);
    EXPECT_EQ(project->removeClip(again), ZTCode::ztOK);
    EXPECT_EQ(project->removeLastClip(), ZTCode::ztFailed);
    EXPECT_EQ(project->removeTemporarySpatialFilter(ids[0]), ZTCode::ztOK);
    EXPECT_EQ(project->getNumberOfPointsEstimate(settings()), project->getNumberOfPoints());

    // Keeping what lies outside a clip of the outside, inside it otherwise.
    project->addClip(box, false);
    // With the flag false the box keeps its inside, whose y runs from 2 to 12, so the bounds of
    // the visible points must lie within that range.
    const auto visible = project->getVisibleBoundingBox();
    EXPECT_GE(visible.min.y, 2.0);
    EXPECT_LE(visible.max.y, 12.0);
}

TEST_F(EngineProject, TheEnginesOwnFiltersKeepWhatTheirPointTestsKeep) {
    auto project = load();
    using R = Data::ZTSpatialFilter::FilterResult;
    const ZTSharedPtr<Data::ZTSpatialFilter> box(
        new Data::ZTBoxSpatialFilter(V3(3, 2, -0.5), V3(15, 9, 0.5)));
    const ZTSharedPtr<Data::ZTSpatialFilter> cylinder(
        new Data::ZTCylinderSpatialFilter(V3(10, 10, 0), V3(0.3, 0.1, 1), 6.0));
    // Both filters are tried in both uses, as a temporary filter and as a clip that keeps the
    // outside.
    const ZTSharedPtr<Data::ZTSpatialFilter>* filters[] = {&box, &cylinder};
    for (const auto* f : filters) {
        for (const bool clip : {false, true}) {
            // Every point with the filter's own answer, then the filtered iteration.
            std::vector<std::uint64_t> expected;
            // This iterator must be made before the filter is added, so that it sees all points
            // and asks the filter about each one directly. Any shortcut a filtered iteration takes
            // must then select exactly the same points in the same order.
            auto all = project->createPointIterator(settings());
            while (all->moveToNextPoint()) {
                const R r = (*f)->checkPoint(all->getPointAccessor().getPosition());
                // A clip with the flag true keeps just the points reported Outside. A temporary
                // filter keeps every other answer as well as a plain inside.
                if (clip ? r == R::Outside : r != R::Outside)
                    expected.push_back(all->getPointIndex());
            }
            const ZTUUID id =
                clip ? project->addClip(*f, true) : project->addTemporarySpatialFilter(*f);
            EXPECT_EQ(indices(*project), expected);
            // The filter must keep some points and drop some; otherwise the lists would agree
            // without proving anything.
            EXPECT_GT(expected.size(), 0u);
            EXPECT_LT(expected.size(), project->getNumberOfPoints());
            // Removed before the next round, whose unfiltered iteration depends on a project
            // without filters.
            EXPECT_EQ(clip ? project->removeClip(id) : project->removeTemporarySpatialFilter(id),
                      ZTCode::ztOK);
        }
    }
}

TEST_F(EngineProject, ScansAreCopiedIntoTheFolderWithoutOverwriting) {
    // Copying puts raw/b.ply into the project folder as b.ply, so this file occupies the name the
    // copy needs. The call must refuse and leave its content alone.
    folder.write("b.ply", "in the way");
    {
        auto project = load();
        EXPECT_EQ(project->copyScansToProjectFolder(), ZTCode::ztFileAlreadyExist);
        EXPECT_EQ(zttest::ScratchFolder::read(folder / "b.ply"), "in the way");
    }
    std::filesystem::remove(folder / "b.ply");
    {
        auto project = load();
        ASSERT_EQ(project->copyScansToProjectFolder(), ZTCode::ztOK);
        EXPECT_EQ(zttest::ScratchFolder::read(folder / "b.ply"),
                  zttest::ScratchFolder::read(folder / "raw/b.ply"));
        // The save records the new location of scan B. The raw folder is then deleted, so the next
        // load works only if the project file refers to b.ply.
        ASSERT_EQ(project->save(), ZTCode::ztOK);
    }
    std::filesystem::remove_all(folder / "raw");
    auto project = load();
    // The quotient counts the numbers 5, 5 + kSweepBadEvery and so on below kPointsB, which are
    // the bad points of the sweep. If the spacing were 100, (1500 + 94) / 100 would give 15.
    EXPECT_EQ(project->getScanAt(1)->getNumberOfPoints(),
              kPointsB - (kPointsB + zttest::kSweepBadEvery - 6) / zttest::kSweepBadEvery);
}

TEST_F(EngineProject, PermanentDeletionRenumbersPointsAndTheirEdits) {
    std::uint64_t before = 0;
    {
        auto project = load();
        before = project->getNumberOfPoints();
        paint(*project, 110, 1, true);
        paint(*project, 111, 2, true);
        // Two deleted points lie below 300, so its edit has to move down by 2 along with the
        // point.
        paint(*project, 300, 77);  // moves to 298
        ASSERT_TRUE(project->permanentlyDeletePoints());
        // The project in memory is renumbered at once. Nothing is saved explicitly afterwards, so
        // the load below shows that the deletion itself wrote both the scan and the edits.
        EXPECT_EQ(project->getNumberOfPoints(), before - 2);
        EXPECT_EQ(redOf(*project, 298), 77);
    }
    auto project = load();
    EXPECT_EQ(project->getNumberOfPoints(), before - 2);
    EXPECT_EQ(redOf(*project, 298), 77);
    EXPECT_EQ(redOf(*project, 110), std::uint8_t(112)) << "point 112 moved up to 110";
}

TEST_F(EngineProject, PermanentDeletionRenumbersTheEditsKeptOnDiskToo) {
    {
        auto project = load();
        // Three edits with different fates: 6 lies before the deleted points and keeps its number,
        // 300 lies after them and moves, and the one on scan B belongs to a file that is not
        // rewritten.
        paint(*project, 6, 66);
        paint(*project, 300, 77);  // moves to 298
        paint(*project, kSlot1 + 40, 44);
        ASSERT_EQ(project->save(), ZTCode::ztOK);
    }
    {
        // This project does not know the stored edits, yet its deletion rewrites the scan they
        // refer to. Unless the edits on disk are renumbered as well, the red of 77 would end up on
        // the wrong point.
        auto bare = load(Data::ZTFileAccess::ReadWrite, Data::ZTProjectUserEdits::None);
        paint(*bare, 110, 1, true);
        paint(*bare, 111, 2, true);
        ASSERT_TRUE(bare->permanentlyDeletePoints());
    }
    auto project = load();
    EXPECT_EQ(redOf(*project, 6), 66);
    EXPECT_EQ(redOf(*project, 298), 77);
    // Point 301 moved here and was not painted, so it shows its own red, 301 cut to 8 bits, which
    // is 45. The edit moved to 298 without spilling over to its neighbour.
    EXPECT_EQ(redOf(*project, 299), std::uint8_t(301));
    EXPECT_EQ(redOf(*project, kSlot1 + 40), 44) << "another scan's edits stay";
}

// Every file of the project, by name.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const zttest::ScratchFolder& folder) {
    Snapshot files;
    for (const std::string& name : folder.files()) {
        files[name] = zttest::ScratchFolder::read(folder / name);
    }
    return files;
}

// The names of the files that came, went or changed.
std::vector<std::string> changed(const Snapshot& before, const Snapshot& after) {
    // The first loop finds files that vanished or whose bytes differ, the second finds new ones. A
    // temporary file left behind therefore counts as a change.
    std::vector<std::string> names;
    for (const auto& [name, bytes] : before) {
        const auto it = after.find(name);
        if (it == after.end() || it->second != bytes) names.push_back(name);
    }
    for (const auto& [name, bytes] : after) {
        if (!before.count(name)) names.push_back(name);
    }
    return names;
}

// A deletion either happens whole or leaves every file as it was.
TEST_F(EngineProject, PermanentDeletionThatFailsBeforeItsCommitChangesNothing) {
    {
        auto project = load();
        // A saved edit puts an edits file into the snapshot, so that damage to it during a failed
        // deletion would show.
        paint(*project, 50, 9);
        ASSERT_EQ(project->save(), ZTCode::ztOK);
    }
    const auto before = snapshot(folder);
    long outcomes[2] = {0, 0};
    // The budget of allocations grows by 7 a round, which moves the failure to later and later
    // steps of the deletion. The loop ends at the first budget that suffices.
    for (long allowed = 0; allowed < 400; allowed += 7) {
        SCOPED_TRACE(allowed);
        // Loaded anew in each round, so the marks and any failed attempt of the round before do
        // not carry over.
        auto project = load();
        paint(*project, 110, 1, true);
        paint(*project, kSlot1 + 30, 2, true);
        const std::uint64_t points = project->getNumberOfPoints();
        bool done = false;
        {
            // Confined to the deletion: loading, painting and taking snapshots outside this scope
            // need their allocations to succeed.
            kvtest::FailAllocations failing(allowed);
            done = project->permanentlyDeletePoints();
        }
        ++outcomes[done];
        if (done) break;
        EXPECT_EQ(changed(before, snapshot(folder)), std::vector<std::string>{});
        // The project in memory must also be unchanged, not just the files.
        EXPECT_EQ(project->getNumberOfPoints(), points);
    }
    // At least one budget must have failed and one must have sufficed; otherwise the loop did not
    // cover both outcomes.
    EXPECT_GT(outcomes[0], 0);
    EXPECT_EQ(outcomes[1], 1);

    // A scan that cannot be rewritten (gone since the load) stops the others' too.
    auto project = load();
    paint(*project, 120, 1, true);
    paint(*project, kSlot1 + 30, 2, true);
    // Removed after the load, so the failure comes from rewriting scan B. Scan A could have been
    // rewritten by itself, but its file must stay unchanged too. The snapshot is taken after the
    // removal so that the missing file does not count as a change.
    std::filesystem::remove(folder / "raw/b.ply");
    const auto without = snapshot(folder);
    EXPECT_FALSE(project->permanentlyDeletePoints());
    EXPECT_EQ(changed(without, snapshot(folder)), std::vector<std::string>{});
}

// Between the commit of the edits and that of a scan file, a kill leaves
// the scan as it was beside edits that already hold both versions.
TEST_F(EngineProject, EditsMatchTheirScanFileWhicheverOfItsVersionsIsThere) {
    {
        auto project = load();
        paint(*project, 300, 77);
        paint(*project, 110, 1, true);
        ASSERT_TRUE(project->permanentlyDeletePoints());
    }
    // Keeps the scan as the deletion wrote it, to be put back later. Point 110 is gone from it, so
    // the edit of 300 sits at 299.
    const std::string after = zttest::ScratchFolder::read(folder / "a.ply");
    {
        auto project = load();
        EXPECT_EQ(redOf(*project, 299), 77);
    }
    // The scan file before the deletion, as a kill after the edits' commit leaves it.
    ASSERT_TRUE(zttest::writeSweep(folder / "a.ply", kPointsA, Data::kAllColumns, "scan A"));
    {
        auto project = load();
        ASSERT_TRUE(project.get());
        // With the old scan file in place, the same edits file must give the old numbers: the red
        // is back on 300, and 110 is still there, marked deleted.
        EXPECT_EQ(redOf(*project, 300), 77);
        EXPECT_EQ(project->getScanAt(0)->data()->edits().isDeleted(110), true);
    }
    // Going back to the new file must work as well, so loading beside the old one must not have
    // dropped the new version of the edits.
    folder.write("a.ply", after);
    auto project = load();
    ASSERT_TRUE(project.get());
    EXPECT_EQ(redOf(*project, 299), 77);
}

TEST_F(EngineProject, SupportAndCacheFoldersLieBesideTheProjectFile) {
    ZTString folderText;
    ASSERT_EQ(ZTProject::getSupportFolder(text(folder / "site.ztp"), folderText), ZTCode::ztOK);
    // The folder's name is the project file's name with its extension replaced, in the same parent
    // folder.
    EXPECT_EQ(std::u16string(folderText.getWString()), (folder / "site.support").u16string());
    ASSERT_EQ(ZTProject::getCacheFolder(text(folder / "site.ztp"), folderText), ZTCode::ztOK);
    EXPECT_EQ(std::u16string(folderText.getWString()), (folder / "site.cache").u16string());
    EXPECT_EQ(ZTProject::getCacheFolder(ZTString(""), folderText), ZTCode::ztInvalidFilePath);
    // Appending an empty part leaves a path that ends in a separator and has no file name to
    // derive a folder from.
    EXPECT_EQ(ZTProject::getCacheFolder(text(folder.path() / ""), folderText),
              ZTCode::ztInvalidFilePath);
}

TEST_F(EngineProject, FailedAllocationsGiveNoProjectAndLeakNothing) {
    // Raises the allocation budget in steps of 3. A budget may turn out to be enough, so a round
    // may succeed, but the code and the pointer must agree.
    for (long allowed = 0; allowed < 60; allowed += 3) {
        ZTCode code = ZTCode::ztFailed;
        ZTSharedPtr<ZTProject> project;
        {
            kvtest::FailAllocations failing(allowed);
            project =
                ZTProject::loadFromFile(text(folder / "site.ztp"), Data::ZTFileAccess::ReadWrite,
                                        Data::ZTProjectUserEdits::All, code);
        }
        if (code == ZTCode::ztOK) {
            EXPECT_TRUE(project.get());
        } else {
            // Running out of memory must be reported as such: the initial ztFailed, or a code that
            // blames the file, would not do.
            EXPECT_EQ(code, ZTCode::ztOutOfMemory) << allowed;
            EXPECT_FALSE(project.get());
        }
    }
}

}  // namespace
