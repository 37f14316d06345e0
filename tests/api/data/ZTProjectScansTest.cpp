/*
 * Checks how scans are looked up in a project, how long they live and when they can be removed.
 * The fixture's project holds the sweep at position 0 and the grid at position 1, and the expected
 * indices and point offsets rest on that order. Scans come back as wrappers of their own, so the
 * tests dispose or drop one owner and then read through another.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "api/data/ZTProject.h"
#include "api/data/ZTScan.h"
#include "api/data/ZTStructuredScan.h"
#include "platform/runtime/Exceptions.h"
#include "tests/api/data/ZTProjectFixture.h"

namespace {

using namespace zttest::projectfixture;

const String kGridId(u"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");

TEST_F(ZTProjectFiles, ScansAreFoundByIndexAndId) {
    const auto project = open(ZTFileAccess::ReadOnly);
    const Ref<M::ZTScan> sweep = project->GetScanAt(0);
    const Ref<M::ZTScan> grid = project->GetScanAt(1);
    ASSERT_TRUE(sweep && grid);
    EXPECT_EQ(sweep->GetName(), String(u"sweep"));
    EXPECT_EQ(grid->GetName(), String(u"grid"));
    EXPECT_TRUE(grid->IsStructured());
    EXPECT_FALSE(sweep->IsStructured());
    EXPECT_EQ(sweep->GetNumberOfPoints() + grid->GetNumberOfPoints(),
              project->GetNumberOfPoints());
    EXPECT_FALSE(project->GetScanAt(2));
    EXPECT_FALSE(project->GetScanAt(-1));

    const Ref<M::ZTScan> byId = project->GetScanById(kGridId);
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->GetName(), String(u"grid"));
    EXPECT_FALSE(project->GetScanById(String(u"not an id")));
    // This one has the length and dashes of a real id but a last digit that is not hexadecimal;
    // the answer is still an empty reference.
    EXPECT_FALSE(project->GetScanById(String(u"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeee\u00e9")));
    EXPECT_FALSE(project->GetScanById(String()));
    EXPECT_EQ(project->GetIndexOfScan(kGridId), 1);
    EXPECT_EQ(project->GetIndexOfScan(grid->GetScanId()), 1);
    // Braces and upper case do not matter: this spells the same id as kGridId.
    EXPECT_EQ(project->GetIndexOfScan(String(u"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}")), 1);
    EXPECT_EQ(project->GetIndexOfScan(String(u"not an id")), -1);
    EXPECT_EQ(project->GetIndexOfScan(String()), -1);

    // A scan's points are the project's points of that scan, placed alike.
    const Points own = grid->GetPoints(reading());
    const Points all = project->GetPoints(reading());
    ASSERT_EQ(std::uint64_t(own->get_Count()), grid->GetNumberOfPoints());
    // The grid is the last scan, so its points end the project's list: with 1000 points in all and
    // 400 of its own, the first would be at 600.
    const int first = all->get_Count() - own->get_Count();
    for (int i = 0; i < own->get_Count(); ++i) {
        const M::ZTPoint& a = (*own)[i];
        const M::ZTPoint& b = (*all)[first + i];
        ASSERT_EQ(a.get_Position().x, b.get_Position().x) << i;
        ASSERT_EQ(a.get_Position().z, b.get_Position().z) << i;
        ASSERT_EQ(a.get_Color().r, b.get_Color().r) << i;
    }
}

TEST_F(ZTProjectFiles, EveryScanWrapperHoldsItsOwnReference) {
    auto project = open(ZTFileAccess::ReadWrite);
    const Ref<M::ZTScan> one = project->GetScanAt(1);
    const Ref<M::ZTScan> two = project->GetScanById(kGridId);
    ASSERT_TRUE(one && two);
    // Both wrappers stand for the grid; disposing one empties that wrapper and leaves the other
    // working.
    one->Dispose();
    EXPECT_THROW(one->GetName(), Runtime::NullReferenceException);
    EXPECT_EQ(two->GetName(), String(u"grid"));

    // Removed from the project, or the project gone: the scan lives on.
    const Ref<M::ZTScan> sweep = project->GetScanAt(0);
    EXPECT_EQ(project->RemoveScan(String(u"11111111-2222-3333-4444-555555555555")),
              ZTCode::ztOK);
    EXPECT_EQ(project->GetNumberOfScans(), 1);
    // With the sweep gone the grid moves from position 1 to 0, so a stored position does not
    // outlast a removal, while the id does.
    EXPECT_EQ(project->GetIndexOfScan(kGridId), 0);
    EXPECT_EQ(project->RemoveScan(String(u"11111111-2222-3333-4444-555555555555")),
              ZTCode::ztBadArgument);
    EXPECT_EQ(sweep->GetName(), String(u"sweep"));
    const std::uint64_t points = two->GetNumberOfPoints();
    project->Dispose();
    project = Ref<M::ZTProject>();
    EXPECT_EQ(sweep->GetPoints(reading())->get_Count(), int(sweep->GetNumberOfPoints()));
    EXPECT_EQ(two->GetNumberOfPoints(), points);
    const Ref<M::ZTStructuredScan> structured = two->GetStructuredScan();
    ASSERT_TRUE(structured);
    EXPECT_TRUE(structured->Load());
}

TEST_F(ZTProjectFiles, ReadOnlyProjectKeepsItsScans) {
    const auto project = open(ZTFileAccess::ReadOnly);
    // The id is a valid one, so ztReadOnly comes from the access mode and not from a failed
    // lookup.
    EXPECT_EQ(project->RemoveScan(kGridId), ZTCode::ztReadOnly);
    EXPECT_EQ(project->GetNumberOfScans(), 2);
}

}  // namespace
