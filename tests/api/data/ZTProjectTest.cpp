/*
 * Exercises the project wrapper from loading to disposal: metadata, transforms, folders, the point
 * readers and the edits made through ModifyPoint. Most tests open the fixture's project, read a
 * list of points as a baseline, change something and read again to compare. Some load the engine's
 * own project beside the wrapper, to count references or to check the readers against the engine's
 * accessors. The last part runs a table of operations on wrappers that hold no project and expects
 * the same error text from each.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "api/data/ZTProject.h"
#include "platform/runtime/Exceptions.h"
#include "tests/support/KvGeTestHooks.h"
#include "tests/api/data/ZTProjectFixture.h"

namespace {

using namespace zttest::projectfixture;

// ---------------------------------------------------------------------------
// Lifetime, loading and metadata.

TEST_F(ZTProjectFiles, LoadedProjectReportsItsMetadata) {
    // The default access is ReadWrite, which the setters at the end need; on a read-only project
    // SetUnitType answers ztReadOnly.
    const auto project = open();
    EXPECT_EQ(project->GetProjectLoadCode(), ZTCode::ztOK);
    EXPECT_EQ(project->GetProjectName(), String(u"Site \u00e9tage 2"));
    EXPECT_EQ(project->GetProjectIdentifier(), String(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"));
    EXPECT_EQ(project->GetUnitType(), M::ZTUnitType::Meter);
    EXPECT_EQ(project->GetNumberOfScans(), 2);
    EXPECT_EQ(project->GetNumberOfStructuredScans(), 1);
    const std::uint64_t points = project->GetNumberOfPoints();
    // The two strict bounds say that the grid adds at least one point and that at least one of its
    // pixels holds none.
    EXPECT_GT(points, Files::kSweepPoints);
    EXPECT_LT(points, Files::kSweepPoints + Files::kGridWidth * Files::kGridHeight);
    EXPECT_EQ(project->GetNumberOfPointsEstimate(reading()), points);
    EXPECT_EQ(std::uint64_t(project->GetPoints(reading())->get_Count()), points);
    // A density of 0.25 has to thin the list, and the estimate must still match the number of
    // points really returned.
    const auto thinned = makeRef<Settings>(true, false, 0.25);
    EXPECT_EQ(project->GetNumberOfPointsEstimate(thinned),
              std::uint64_t(project->GetPoints(thinned)->get_Count()));
    EXPECT_LT(project->GetNumberOfPointsEstimate(thinned), points);

    // The grid lies 12 from its scanner, whose origin the placement moves to (40, -5, 2).
    const M::ZTBox box = project->GetBoundingBox();
    EXPECT_LE(box.minPoint.x, 0.0);
    // With that range of 12 the bound is 40 + 12 * 0.5 = 46.
    EXPECT_GE(box.maxPoint.x, 40.0 + Files::kGridRange * 0.5);
    // Nothing is deleted yet, so the box of the visible points has the same corners as the box of
    // all points.
    const M::ZTBox visible = project->GetVisibleBoundingBox();
    EXPECT_EQ(visible.minPoint.x, box.minPoint.x);
    EXPECT_EQ(visible.maxPoint.z, box.maxPoint.z);

    EXPECT_EQ(project->SetUnitType(M::ZTUnitType::Foot), ZTCode::ztOK);
    EXPECT_EQ(project->GetUnitType(), M::ZTUnitType::Foot);
    EXPECT_EQ(project->GetCoordinateSystem(), String(u"")) << "none yet";
    EXPECT_EQ(project->SetCoordinateSystem(String(u"LOCAL grid \u00e9")), ZTCode::ztOK);
    EXPECT_EQ(project->GetCoordinateSystem(), String(u"LOCAL grid \u00e9"));
}

TEST_F(ZTProjectFiles, FailedLoadsKeepWhatTheEngineReturned) {
    // Built directly and not through open(), which would report these expected load failures as
    // errors.
    M::ZTProject project;
    EXPECT_EQ(project.LoadFromFile(Files::managedPath(folder / "missing.ztp"),
                                   ZTFileAccess::ReadOnly, ZTProjectUserEdits::All),
              ZTCode::ztFileNotExist);
    // The failed load reports through its return code, but the wrapper now has no project, so the
    // next call on it throws.
    EXPECT_THROW(project.GetNumberOfScans(), Runtime::NullReferenceException);
    EXPECT_EQ(project.LoadFromFile(String(), ZTFileAccess::ReadOnly, ZTProjectUserEdits::All),
              ZTCode::ztInvalidFilePath);

    // A second load replaces the first project, also when it fails.
    ASSERT_EQ(project.LoadFromFile(file, ZTFileAccess::ReadOnly, ZTProjectUserEdits::All),
              ZTCode::ztOK);
    EXPECT_EQ(project.GetNumberOfScans(), 2);
    // The file exists but its two lines do not make a project, so the code is ztFileCorrupt and
    // not ztFileNotExist.
    folder.write("broken.ztp", "ztproject 1\nname\n");
    EXPECT_EQ(project.LoadFromFile(Files::managedPath(folder / "broken.ztp"),
                                   ZTFileAccess::ReadOnly, ZTProjectUserEdits::All),
              ZTCode::ztFileCorrupt);
    // The two scans counted before the bad load are no longer reachable: the old project is given
    // up even though nothing takes its place.
    EXPECT_THROW(project.GetNumberOfScans(), Runtime::NullReferenceException);

    // Disposed, it loads again.
    project.Dispose();
    // The failed load has already emptied the wrapper, so both calls check that Dispose on an
    // empty wrapper does no harm, and that it can be repeated.
    project.Dispose();
    EXPECT_EQ(project.LoadFromFile(file, ZTFileAccess::ReadOnly, ZTProjectUserEdits::All),
              ZTCode::ztOK);
    EXPECT_EQ(project.GetNumberOfScans(), 2);
}

TEST_F(ZTProjectFiles, FailedAllocationsLeaveAnEmptyWrapper) {
    // The budget runs 0, 4, 8 up to 76, twenty loads in all, so that the failure strikes at
    // different depths of the load.
    for (long allowed = 0; allowed < 80; allowed += 4) {
        M::ZTProject project;
        ZTCode code;
        {
            // The inner block ends this object before the checks, so that the assertions and the
            // scan count do not run under failing allocations.
            kvtest::FailAllocations failing(allowed);
            code = project.LoadFromFile(file, ZTFileAccess::ReadOnly, ZTProjectUserEdits::All);
        }
        // Calling the wrapper is the way to learn whether it holds a project: an empty one throws.
        // Any other exception would leave the loop and fail the test.
        bool usable = true;
        try {
            EXPECT_EQ(project.GetNumberOfScans(), 2);
        } catch (const Runtime::NullReferenceException&) {
            usable = false;
        }
        // Three outcomes are accepted: ztOK with a usable project, ztOK with an empty wrapper if
        // an allocation did fail, and an error code with an empty wrapper. An error code beside a
        // usable project is a failure.
        if (code == ZTCode::ztOK) {
            // Only the holder can have failed after the engine loaded.
            if (!usable) {
                EXPECT_GT(kvtest::FailAllocations::failures(), 0);
            }
        } else {
            EXPECT_FALSE(usable) << allowed;
        }
    }
}

TEST_F(ZTProjectFiles, BorrowedProjectIsNeverReleased) {
    F::ZTCode code = F::ZTCode::ztFailed;
    auto engine = D::ZTProject::loadFromFile(F::ZTString(path.u16string().c_str()),
                                             D::ZTFileAccess::ReadOnly,
                                             D::ZTProjectUserEdits::All, code);
    ASSERT_TRUE(engine.get());
    // The baseline for the whole test: the references held before a wrapper touches the project.
    const auto count = engine.counter()->getRefCount();
    {
        // The constructor from a raw pointer borrows. It neither adds a reference nor gives one
        // back, so the engine's owner must outlive the wrapper.
        M::ZTProject borrowed(engine.get());
        EXPECT_EQ(borrowed.GetNumberOfScans(), 2);
        EXPECT_EQ(engine.counter()->getRefCount(), count);
        // Dispose detaches the wrapper, which then throws like an empty one, while the engine's
        // project stays alive for its owner.
        borrowed.Dispose();
        EXPECT_THROW(borrowed.GetNumberOfScans(), Runtime::NullReferenceException);
    }
    {
        // No Dispose this time, so the destructor alone is tested; if it released the borrowed
        // project, the count below would be one lower.
        M::ZTProject borrowed(engine.get());
    }
    EXPECT_EQ(engine.counter()->getRefCount(), count);
    EXPECT_EQ(engine->getNumberOfScans(), 2);

    // A loaded wrapper holds one reference of its own while it lives.
    M::ZTProject loaded(engine.get());
    ASSERT_EQ(loaded.LoadFromFile(file, ZTFileAccess::ReadOnly, ZTProjectUserEdits::All),
              ZTCode::ztOK);
    // The wrapper first borrowed this project and then loaded another in its place. The unchanged
    // count shows that letting go of the borrowed one released nothing.
    EXPECT_EQ(engine.counter()->getRefCount(), count);
}

TEST_F(ZTProjectFiles, TransformsAreReadOnlyWhenThereAndRefusedWhenUnusable) {
    const auto project = open();
    M::ZTTransform kept;
    // These values mark the output argument, so that a getter that writes to it without having a
    // transform is noticed.
    kept.set_translation({7.0, 8.0, 9.0});
    M::ZTTransform t = kept;
    EXPECT_FALSE(project->GetUCSTransform(t));
    EXPECT_FALSE(project->GetProjectToSurveyPointsTransform(t));
    EXPECT_EQ(t.get_translation().x, 7.0) << "left as it was";
    // A default transform has a scale of 0; a getter that filled in an identity would leave 1
    // here.
    EXPECT_EQ(t.get_scale().x, 0.0);

    M::ZTTransform placed;
    // The scale has to be set by hand, since the default of 0 on each axis would make the setters
    // refuse the transform.
    placed.set_scale({1.0, 1.0, 1.0});
    placed.set_rotation({0.0, 0.0, 0.25});
    placed.set_translation({1.0, 2.0, 3.0});
    ASSERT_TRUE(project->SetUCSTransform(placed));
    ASSERT_TRUE(project->SetProjectToSurveyPointsTransform(placed));
    // Both getters go through the same checks by member pointer. Each starts from a copy of kept,
    // so a getter that returns true without writing leaves y at 8 and fails the comparison with 2.
    for (auto get : {&M::ZTProject::GetUCSTransform,
                     &M::ZTProject::GetProjectToSurveyPointsTransform}) {
        M::ZTTransform read = kept;
        ASSERT_TRUE(((*project).*get)(read));
        EXPECT_NEAR(read.get_translation().y, 2.0, 1e-12);
        EXPECT_NEAR(read.get_rotation().z, 0.25, 1e-12);
        EXPECT_NEAR(read.get_scale().x, 1.0, 1e-12);
    }

    // A transform that flattens space, or is not finite, is refused and
    // leaves the one set before.
    M::ZTTransform flat = placed;
    // One axis at 0 is enough for a refusal; the default transform in the list below has all three
    // at 0.
    flat.set_scale({1.0, 0.0, 1.0});
    M::ZTTransform nan = placed;
    nan.set_translation({NAN, 0.0, 0.0});
    M::ZTTransform infinite = placed;
    infinite.set_rotation({INFINITY, 0.0, 0.0});
    for (const M::ZTTransform& bad : {M::ZTTransform(), flat, nan, infinite}) {
        EXPECT_FALSE(project->SetUCSTransform(bad));
        EXPECT_FALSE(project->SetProjectToSurveyPointsTransform(bad));
    }
    // Four bad transforms have been refused by both setters, eight refusals in all. The UCS
    // transform is read back here and must still have the translation and scale of placed.
    M::ZTTransform read;
    ASSERT_TRUE(project->GetUCSTransform(read));
    EXPECT_NEAR(read.get_translation().x, 1.0, 1e-12);
    EXPECT_NEAR(read.get_scale().y, 1.0, 1e-12);
}

TEST_F(ZTProjectFiles, ReadOnlyProjectChangesNothing) {
    const auto project = open(ZTFileAccess::ReadOnly);
    // The file's content is kept from before the refused calls, so the last check can show that
    // none of them reached the disk.
    const std::string before = zttest::ScratchFolder::read(path);
    EXPECT_EQ(project->Save(), ZTCode::ztReadOnly);
    EXPECT_EQ(project->SetUnitType(M::ZTUnitType::Foot), ZTCode::ztReadOnly);
    EXPECT_EQ(project->GetUnitType(), M::ZTUnitType::Meter);
    M::ZTTransform placed;
    // With this scale the transform is one that a writable project accepts, so the refusal below
    // comes from the access mode.
    placed.set_scale({1.0, 1.0, 1.0});
    EXPECT_FALSE(project->SetUCSTransform(placed));
    const Points points = project->GetPointsByBatchIteration(reading(), 7);
    // This is a copy of the point: changing it touches neither the list nor the project until
    // ModifyPoint is called.
    M::ZTPoint changed = (*points)[3];
    changed.set_Color({1, 2, 3, 4});
    // writing() would allow the edit on a writable project, so here it is the project's own access
    // that refuses it.
    EXPECT_FALSE(project->ModifyPoint(changed, writing()));
    EXPECT_TRUE(samePoint((*project->GetPoints(reading()))[3], (*points)[3]));
    EXPECT_EQ(zttest::ScratchFolder::read(path), before);
}

TEST_F(ZTProjectFiles, FolderQueriesChangeTheFolderOnlyOnSuccess) {
    const auto project = open(ZTFileAccess::ReadOnly);
    // The starting text shows that a successful call replaces what the caller passed in, while
    // untouched below shows that a failed one leaves it alone.
    String folderText(u"kept");
    ASSERT_EQ(project->GetSupportFolder(file, folderText), ZTCode::ztOK);
    EXPECT_EQ(folderText, Files::managedPath(folder / "site.support"));
    ASSERT_EQ(project->GetCacheFolder(file, folderText), ZTCode::ztOK);
    EXPECT_EQ(folderText, Files::managedPath(folder / "site.cache"));
    String untouched(u"kept");
    EXPECT_EQ(project->GetSupportFolder(String(u""), untouched), ZTCode::ztInvalidFilePath);
    EXPECT_EQ(project->GetCacheFolder(String(), untouched), ZTCode::ztInvalidFilePath);
    EXPECT_EQ(untouched, String(u"kept"));

    // The memory limit can be set although the project is open read-only; it does not count as a
    // change to the project.
    project->SetSystemMemoryLimitInMB(512);
    EXPECT_EQ(project->GetSystemMemoryLimitInMB(), 512u);
}

// ---------------------------------------------------------------------------
// Reading and editing points.

TEST_F(ZTProjectFiles, EveryReaderYieldsEveryPointOnceInTheSameOrder) {
    const auto project = open(ZTFileAccess::ReadOnly);
    const Points all = project->GetPoints(reading());
    const std::uint32_t n = std::uint32_t(all->get_Count());
    ASSERT_EQ(n, project->GetNumberOfPoints());
    std::set<std::uint64_t> indices;
    for (const M::ZTPoint& p : *all) indices.insert(p.get_Index());
    EXPECT_EQ(indices.size(), n) << "every point has an index of its own";
    // An index carries the scan's slot from bit 40 upwards and the place within the scan below
    // that. So 0 is the first point of slot 0, and 1 << 40 is the first pixel of slot 1, the grid.
    EXPECT_EQ(indices.count(0), 1u);
    EXPECT_EQ(indices.count(std::uint64_t(1) << 40), 0u) << "the grid's first pixel is missing";

    // A failed ASSERT in here leaves the lambda and not the test, so the other readers are still
    // tried. The counts are compared first because the loop indexes both lists by the same i.
    const auto expectSame = [&](const Points& read, const std::string& what) {
        ASSERT_EQ(read->get_Count(), all->get_Count()) << what;
        for (int i = 0; i < all->get_Count(); ++i) {
            ASSERT_TRUE(samePoint((*read)[i], (*all)[i])) << what << " point " << i;
        }
    };
    expectSame(project->GetPointsByBatchIteration(reading()), "point by point");
    // The sizes cover the edges: 0, single points, a small batch, one batch that holds exactly all
    // n points and one that asks for more than there are.
    for (std::uint32_t size : {0u, 1u, 7u, n, n + 1}) {
        expectSame(project->GetPointsByBatchIteration(reading(), size),
                   "batches of " + std::to_string(size));
    }
}

TEST_F(ZTProjectFiles, SettingsThatLetNothingThroughGiveEmptyLists) {
    const auto project = open();
    // Everything deleted, then only visible points asked for.
    const Points all = project->GetPoints(reading());
    // Each point is copied, so the list in all stays as it was read and its count can serve as the
    // baseline at the end.
    for (M::ZTPoint p : *all) {
        p.set_Deleted(true);
        ASSERT_TRUE(project->ModifyPoint(p, writing()));
    }
    const auto visible = makeRef<Settings>(true, true, -1.0);
    EXPECT_EQ(project->GetPoints(visible)->get_Count(), 0);
    EXPECT_EQ(project->GetPointsByBatchIteration(visible)->get_Count(), 0);
    EXPECT_EQ(project->GetPointsByBatchIteration(visible, 5)->get_Count(), 0);
    EXPECT_EQ(project->GetNumberOfPointsEstimate(visible), 0u);
    // Deleting only marks a point. Settings that do not ask for visible points alone still return
    // all of them.
    EXPECT_EQ(project->GetPoints(reading())->get_Count(), all->get_Count());
}

TEST_F(ZTProjectFiles, ModifyingAPointReadInABatchChangesThatPointOnly) {
    const auto project = open();
    const Points before = project->GetPointsByBatchIteration(reading(), 7);
    // Inside a batch, in each scan.
    for (int k : {7 * 40 + 3, before->get_Count() - 5}) {
        // Read anew in each round, because the edit of the first round stays in the project and
        // would otherwise show up as an unwanted change in the second.
        const Points start = project->GetPointsByBatchIteration(reading(), 7);
        M::ZTPoint edited = (*start)[k];
        // Keeps the values from before the edit, which are needed below for the fields that
        // ModifyPoint must leave alone.
        const M::ZTPoint given = edited;
        edited.set_Color({201, 202, 203, 204});
        edited.set_Normal({1.0, 0.0, 0.0});
        edited.set_Deleted(true);
        edited.set_Classification(5);
        // A position far from the scan, which must be ignored: the x read back below is still the
        // old one and not 1e6.
        edited.set_Position({1e6, 1e6, 1e6});
        ASSERT_TRUE(project->ModifyPoint(edited, writing())) << k;

        const Points after = project->GetPointsByBatchIteration(reading(), 7);
        ASSERT_EQ(after->get_Count(), start->get_Count());
        for (int i = 0; i < after->get_Count(); ++i) {
            // Each other point must match exactly, so a write that lands on a neighbour or on the
            // same place in another batch is caught.
            if (i != k) {
                ASSERT_TRUE(samePoint((*after)[i], (*start)[i])) << "point " << i;
            }
        }
        const M::ZTPoint& changed = (*after)[k];
        EXPECT_EQ(changed.get_Index(), given.get_Index());
        EXPECT_EQ(changed.get_Color().r, 201);
        EXPECT_EQ(changed.get_Color().a, 204);
        EXPECT_EQ(changed.get_Normal().x, 1.0);
        EXPECT_TRUE(changed.get_Deleted());
        // A classification is stored only where the point already has one; elsewhere 5 is dropped
        // and 0 is read back.
        EXPECT_EQ(changed.get_Classification(), given.get_HasClassification() ? 5 : 0);
        EXPECT_EQ(changed.get_Position().x, given.get_Position().x) << "never written";
    }
}

TEST_F(ZTProjectFiles, EditsThatCannotBeMadeAnswerFalse) {
    const auto project = open();
    const Points before = project->GetPoints(reading());
    M::ZTPoint point = (*before)[10];
    point.set_Color({9, 9, 9, 9});
    // The default settings ask for a read-only iteration.
    EXPECT_FALSE(project->ModifyPoint(point, reading()));
    // No point with that index.
    M::ZTPoint nowhere = point;
    // The grid's slot exists, but its first pixel is missing, so the scan is found and the point
    // is not.
    nowhere.set_Index(std::uint64_t(1) << 40);
    EXPECT_FALSE(project->ModifyPoint(nowhere, writing()));
    // A write that fails: the others and the commit still run.
    M::ZTPoint badNormal = point;
    badNormal.set_Normal({NAN, 0.0, 0.0});
    EXPECT_FALSE(project->ModifyPoint(badNormal, writing()));
    const M::ZTPoint after = (*project->GetPoints(reading()))[10];
    // ModifyPoint answers false as soon as one field fails, but that is no rollback: the colour 9
    // of the same call is in the project. A caller cannot take false to mean that nothing changed.
    EXPECT_EQ(after.get_Color().r, 9) << "the colour was still written";
    EXPECT_EQ(after.get_Normal().x, (*before)[10].get_Normal().x);
    // The caller's density is not used: a thinning one still reaches the point.
    M::ZTPoint thin = point;
    thin.set_Color({3, 3, 3, 3});
    EXPECT_TRUE(project->ModifyPoint(thin, makeRef<Settings>(false, false, 1e-9)));
}

TEST_F(ZTProjectFiles, ReadersGiveExactlyWhatTheEnginesAccessorsReport) {
    F::ZTCode code = F::ZTCode::ztFailed;
    const auto engine =
        D::ZTProject::loadFromFile(F::ZTString(path.u16string().c_str()),
                                   D::ZTFileAccess::ReadWrite, D::ZTProjectUserEdits::All, code);
    ASSERT_TRUE(engine.get());
    // The wrapper borrows the engine's project, so both sides read the same data, edits included.
    // It is declared after engine and so destroyed before it, as borrowing requires.
    M::ZTProject project(engine.get());
    const Points all = project.GetPoints(reading());
    for (const int k : {3, 700, all->get_Count() - 2}) {
        M::ZTPoint p = (*all)[k];
        p.set_Color({1, 2, 3, 4});
        p.set_NormalizedIntensity(200);
        p.set_Classification(6);
        p.set_Normal({0.0, 1.0, 0.0});
        // One of the three edited points is deleted, so the visible-only settings below have
        // something to leave out.
        p.set_Deleted(k == 700);
        ASSERT_TRUE(project.ModifyPoint(p, writing()));
    }
    for (const auto& settings : {reading(), writing(), makeRef<Settings>(true, true, 0.5)}) {
        // One point per accessor, its index asked once it was read.
        D::ZTPointIteratorSettings asked;
        // The engine's settings are copied field by field from the wrapper's, so both iterations
        // pick points by the same rules.
        asked.setIsReadOnly(settings->get_IsReadOnly());
        asked.setIsVisiblePointsOnly(settings->get_IsVisiblePointsOnly());
        asked.setDensity(settings->get_Density());
        std::vector<M::ZTPoint> expected;
        const auto it = engine->createPointBatchIterator(asked);
        while (it->moveToNextBatch(64)) {
            for (const D::IZTPointAccessor* a : it->getBatch()) {
                expected.emplace_back(*a);
                // getPointIndex takes no argument and the point built from the accessor does not
                // bring its index along, so it is asked for right after that point and before the
                // next accessor.
                expected.back().set_Index(it->getPointIndex());
            }
        }
        // Keeps the comparison from passing on empty or very short lists.
        ASSERT_GT(expected.size(), 1000u);
        const auto expectExact = [&](const Points& read, const std::string& what) {
            ASSERT_EQ(std::size_t(read->get_Count()), expected.size()) << what;
            // The readers must size the list to the points they return, with no spare room, also
            // when points are thinned or left out.
            EXPECT_EQ(read->get_Capacity(), read->get_Count()) << what << ": room for these only";
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const M::ZTPoint& p = (*read)[int(i)];
                ASSERT_TRUE(samePoint(p, expected[i])) << what << " point " << i;
                // Checked on its own because samePoint looks at the normalized intensity and not
                // at this value.
                ASSERT_EQ(p.get_Intensity(), expected[i].get_Intensity()) << what << i;
            }
        };
        expectExact(project.GetPoints(settings), "whole");
        expectExact(project.GetPointsByBatchIteration(settings), "default batches");
        for (const std::uint32_t size : {1u, 7u, 100000u}) {
            expectExact(project.GetPointsByBatchIteration(settings, size),
                        "batches of " + std::to_string(size));
        }
    }
}

TEST_F(ZTProjectFiles, AnEditFindsItsScanByTheSlotItsIndexNames) {
    const auto project = open();
    const Points before = project->GetPoints(reading());
    M::ZTPoint last = (*before)[before->get_Count() - 1];
    ASSERT_EQ(last.get_Index() >> 40, 1u) << "a pixel of the grid";
    // Removing the sweep moves the grid to position 0, while the indices of its points still name
    // slot 1. An edit that took the slot for a position would miss the scan.
    ASSERT_EQ(project->RemoveScan(String(u"11111111-2222-3333-4444-555555555555")), ZTCode::ztOK);
    last.set_Color({40, 41, 42, 43});
    EXPECT_TRUE(project->ModifyPoint(last, writing()));
    const Points after = project->GetPoints(reading());
    EXPECT_EQ(after->get_Count(), project->GetNumberOfPoints());
    EXPECT_EQ((*after)[after->get_Count() - 1].get_Color().g, 41);
    // This index names slot 0, the removed sweep. The grid now stands at position 0 but must not
    // be taken for it.
    EXPECT_FALSE(project->ModifyPoint((*before)[0], writing())) << "its scan is gone";
}

TEST_F(ZTProjectFiles, EditsSurviveSavingOnlyWithTheChoiceThatKeepsThem) {
    const auto project = open();
    const Points before = project->GetPointsByBatchIteration(reading(), 64);
    // 321 = 5 * 64 + 1, so with batches of 64 the point lies inside a batch and not at its start.
    const int k = 321;
    M::ZTPoint edited = (*before)[k];
    edited.set_Color({17, 18, 19, 20});
    ASSERT_TRUE(project->ModifyPoint(edited, writing()));
    // The save comes before Dispose because the projects opened below read the edit back from
    // disk.
    ASSERT_EQ(project->Save(), ZTCode::ztOK);
    project->Dispose();

    const auto kept = open(ZTFileAccess::ReadOnly, ZTProjectUserEdits::All);
    const Points withEdits = kept->GetPointsByBatchIteration(reading(), 64);
    EXPECT_EQ((*withEdits)[k].get_Color().g, 18);
    // The neighbour is compared as well, to show that saving kept the edit at its own point.
    EXPECT_TRUE(samePoint((*withEdits)[k + 1], (*before)[k + 1]));

    const auto discarded = open(ZTFileAccess::ReadOnly, ZTProjectUserEdits::None);
    // The saved file holds the edit, yet with None the point reads as it did before: edits do not
    // overwrite the original values.
    EXPECT_TRUE(samePoint((*discarded->GetPointsByBatchIteration(reading(), 64))[k], (*before)[k]));

    // Cleared and saved, they are gone for good.
    const auto clearing = open(ZTFileAccess::ReadWrite, ZTProjectUserEdits::All);
    clearing->ClearUserEdits();
    // Clearing takes effect at once in the open project; the save that follows carries it to the
    // disk.
    EXPECT_TRUE(samePoint((*clearing->GetPoints(reading()))[k], (*before)[k]));
    ASSERT_EQ(clearing->Save(), ZTCode::ztOK);
    // open() asks for all edits by default, so the old value here means that the file has none
    // left for this point.
    EXPECT_TRUE(samePoint((*open(ZTFileAccess::ReadOnly)->GetPoints(reading()))[k], (*before)[k]));
}

TEST_F(ZTProjectFiles, MissingSettingsRaiseTheRuntimesError) {
    const auto project = open();
    // The project is loaded here, so the errors come from the missing settings alone. The tests
    // without a project pass null settings too and expect the project's own text.
    const Ref<Settings> none;
    EXPECT_THROW(project->GetPoints(none), Runtime::NullReferenceException);
    EXPECT_THROW(project->GetPointsByBatchIteration(none, 3), Runtime::NullReferenceException);
    EXPECT_THROW(project->GetNumberOfPointsEstimate(none), Runtime::NullReferenceException);
    EXPECT_THROW(project->ModifyPoint(M::ZTPoint(), none), Runtime::NullReferenceException);
}

// ---------------------------------------------------------------------------
// Without a project.

struct Operation {
    // Printed when the check fails, since the calls all run through one loop.
    const char* name;
    // Return values are dropped; what counts is the exception.
    std::function<void(M::ZTProject&)> call;
};

// Lists calls that need a project, with arguments that are often null or unusable: as the
// project's error is expected even then, it must be checked before the arguments. LoadFromFile and
// Dispose are absent because they work on an empty wrapper. A new method of the wrapper has to be
// added by hand to be covered.
std::vector<Operation> everyOperation() {
    using P = M::ZTProject;
    return {
        {"GetProjectLoadCode", [](P& p) { p.GetProjectLoadCode(); }},
        {"Save", [](P& p) { p.Save(); }},
        {"GetProjectIdentifier", [](P& p) { p.GetProjectIdentifier(); }},
        {"GetProjectName", [](P& p) { p.GetProjectName(); }},
        {"GetUnitType", [](P& p) { p.GetUnitType(); }},
        {"SetUnitType", [](P& p) { p.SetUnitType(M::ZTUnitType::Foot); }},
        {"GetCoordinateSystem", [](P& p) { p.GetCoordinateSystem(); }},
        {"SetCoordinateSystem", [](P& p) { p.SetCoordinateSystem(String(u"x")); }},
        {"GetBoundingBox", [](P& p) { p.GetBoundingBox(); }},
        {"GetVisibleBoundingBox", [](P& p) { p.GetVisibleBoundingBox(); }},
        {"GetUCSTransform", [](P& p) { M::ZTTransform t; p.GetUCSTransform(t); }},
        {"SetUCSTransform", [](P& p) { p.SetUCSTransform(M::ZTTransform()); }},
        {"GetProjectToSurveyPointsTransform",
         [](P& p) { M::ZTTransform t; p.GetProjectToSurveyPointsTransform(t); }},
        {"SetProjectToSurveyPointsTransform",
         [](P& p) { p.SetProjectToSurveyPointsTransform(M::ZTTransform()); }},
        {"GetNumberOfPoints", [](P& p) { p.GetNumberOfPoints(); }},
        // A missing settings object is not looked at before the project.
        {"GetNumberOfPointsEstimate", [](P& p) { p.GetNumberOfPointsEstimate(nullptr); }},
        {"GetNumberOfScans", [](P& p) { p.GetNumberOfScans(); }},
        {"GetNumberOfStructuredScans", [](P& p) { p.GetNumberOfStructuredScans(); }},
        {"GetScanAt", [](P& p) { p.GetScanAt(0); }},
        {"GetScanById", [](P& p) { p.GetScanById(String(u"x")); }},
        {"GetIndexOfScan", [](P& p) { p.GetIndexOfScan(String(u"x")); }},
        {"RemoveScan", [](P& p) { p.RemoveScan(String(u"x")); }},
        {"GetPoints", [](P& p) { p.GetPoints(nullptr); }},
        {"GetPointsByBatchIteration", [](P& p) { p.GetPointsByBatchIteration(nullptr); }},
        {"GetPointsByBatchIteration(size)",
         [](P& p) { p.GetPointsByBatchIteration(nullptr, 4); }},
        {"ModifyPoint", [](P& p) { p.ModifyPoint(M::ZTPoint(), nullptr); }},
        {"ClearUserEdits", [](P& p) { p.ClearUserEdits(); }},
        {"SetSystemMemoryLimitInMB", [](P& p) { p.SetSystemMemoryLimitInMB(1); }},
        {"GetSystemMemoryLimitInMB", [](P& p) { p.GetSystemMemoryLimitInMB(); }},
        {"GetSupportFolder", [](P& p) { String f; p.GetSupportFolder(String(u"a.ztp"), f); }},
        {"GetCacheFolder", [](P& p) { String f; p.GetCacheFolder(String(u"a.ztp"), f); }},
        {"CopyScansToProjectFolder", [](P& p) { p.CopyScansToProjectFolder(); }},
        {"PermanentlyDeletePoints", [](P& p) { p.PermanentlyDeletePoints(); }},
        // The project is looked at before the filter.
        {"AddTemporarySpatialFilter", [](P& p) { p.AddTemporarySpatialFilter(nullptr); }},
        {"RemoveTemporarySpatialFilter",
         [](P& p) { p.RemoveTemporarySpatialFilter(String(u"x")); }},
        {"GetTemporarySpatialFilters", [](P& p) { p.GetTemporarySpatialFilters(nullptr); }},
        {"RemoveAllTemporarySpatialFilters", [](P& p) { p.RemoveAllTemporarySpatialFilters(); }},
        {"AddClip", [](P& p) { p.AddClip(nullptr, true); }},
        {"RemoveClip", [](P& p) { p.RemoveClip(String(u"x")); }},
        {"RemoveLastClip", [](P& p) { p.RemoveLastClip(); }},
        {"RemoveAllClips", [](P& p) { p.RemoveAllClips(); }},
    };
}

// Runs the whole table on one wrapper. The try block is written out, and not left to EXPECT_THROW,
// so that the message can be compared with kNullProjectText. A call that raises nothing is
// recorded and the loop goes on; state tells the failures of the different wrappers apart.
void expectNullProject(M::ZTProject& project, const char* state) {
    for (const Operation& op : everyOperation()) {
        try {
            op.call(project);
            ADD_FAILURE() << op.name << " on a " << state << " wrapper raised nothing";
        } catch (const Runtime::NullReferenceException& e) {
            EXPECT_EQ(e.get_Message(), String(M::ZTProject::kNullProjectText))
                << op.name << " on a " << state << " wrapper";
        }
    }
}

TEST_F(ZTProjectFiles, EveryOperationWithoutAProjectRaisesTheProjectText) {
    // There are four ways to have no project: never loaded, borrowing null, disposed and moved
    // from. Each must raise the same text.
    M::ZTProject empty;
    expectNullProject(empty, "new");
    M::ZTProject borrowedNull(nullptr);
    expectNullProject(borrowedNull, "null-borrowing");

    M::ZTProject disposed;
    // Loaded first, so that Dispose has a project to let go of and the state differs from a new
    // wrapper.
    ASSERT_EQ(disposed.LoadFromFile(file, ZTFileAccess::ReadOnly, ZTProjectUserEdits::All),
              ZTCode::ztOK);
    disposed.Dispose();
    expectNullProject(disposed, "disposed");

    M::ZTProject moved;
    ASSERT_EQ(moved.LoadFromFile(file, ZTFileAccess::ReadOnly, ZTProjectUserEdits::All),
              ZTCode::ztOK);
    M::ZTProject target(std::move(moved));
    // Using a moved-from object is intended here: the move must leave it empty, not pointing at
    // the project that target now holds.
    expectNullProject(moved, "moved-from");
    EXPECT_EQ(target.GetNumberOfScans(), 2);
}

}  // namespace
