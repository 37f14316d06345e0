/*
 * Checks a project's temporary filters and clips against what each filter's own point test says
 * about the unfiltered points. The fixture opens a project and stores its points in `all` before
 * any filter is added, keptBy() computes the expected indices from them, and read() fetches what
 * the project currently yields. Filters and clips stay on the project until removed, so tests that
 * loop over the kinds take each one off before the next. The remaining tests cover combinations,
 * sharing of filter objects, id text and missing filters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "api/common/ZTBoxSpatialFilter.h"
#include "api/common/ZTCylinderSpatialFilter.h"
#include "api/common/ZTInverseFilter.h"
#include "api/common/ZTMultiPlaneSpatialFilter.h"
#include "api/common/ZTMultiSpatialFilter.h"
#include "api/common/ZTPlanarSlabSpatialFilter.h"
#include "api/common/ZTPlaneSpatialFilter.h"
#include "api/common/ZTPolygonSpatialFilter.h"
#include "api/common/ZTProjection.h"
#include "api/data/ZTProject.h"
#include "platform/runtime/Exceptions.h"
#include "tests/api/data/ZTProjectFixture.h"

namespace {

using namespace zttest::projectfixture;
using M::ZTSpatialFilter;
using Inside = M::ZTSpatialFilter::FilterResult;
using Indices = std::set<std::uint64_t>;
using Runtime::List;

// A set drops the order, so readers that deliver the same points differently still compare equal.
// A point delivered twice would collapse into one entry.
Indices indicesOf(const Points& points) {
    Indices out;
    for (const M::ZTPoint& p : *points) out.insert(p.get_Index());
    return out;
}

// What a filter keeps of the points, asked point by point.
Indices keptBy(const ZTSpatialFilter& filter, const Points& points, bool inside = true) {
    Indices out;
    for (const M::ZTPoint& p : *points) {
        // With inside false this keeps the points whose result is anything other than Inside,
        // which makes the two modes exact complements.
        if ((filter.CheckPoint(p.get_Position()) == Inside::Inside) == inside) {
            out.insert(p.get_Index());
        }
    }
    return out;
}

M::ZTTransform shift(const M::ZTVector3d& by) {
    M::ZTTransform t;
    t.set_scale({1.0, 1.0, 1.0});
    t.set_translation(by);
    return t;
}

// The name goes into failure messages, since the tests run through the kinds in a loop.
struct Kind {
    const char* name;
    Ref<ZTSpatialFilter> filter;
};

// One filter of every kind, each cutting through both scans' points: the
// sweep spans [0, 31.5] x [0, 23.5] x [-1, 1], the grid lies about (40, -5, 2).
std::vector<Kind> everyKind() {
    // Returns the base reference type, so a box can go straight into a Kind, a multiple filter or
    // an inverse filter.
    auto box = [](M::ZTVector3d a, M::ZTVector3d b) {
        return Ref<ZTSpatialFilter>(makeRef<M::ZTBoxSpatialFilter>(a, b));
    };
    auto multi = makeRef<M::ZTMultiSpatialFilter>(M::FilterSetOperation::Union);
    multi->AddFilter(box({5, 5, -0.5}, {12, 12, 0.5}));
    // At x = 50 with radius 6 it begins at 44, beyond the sweep's 31.5, so it can only catch
    // points of the grid, while the box before it lies within the sweep.
    multi->AddFilter(makeRef<M::ZTCylinderSpatialFilter>(M::ZTVector3d(50, 0, 0),
                                                          M::ZTVector3d(0, 0, 1), 6.0));
    auto planes = makeRef<M::ZTMultiPlaneSpatialFilter>();
    M::ZTPlane a({10, 0, 0}, {1, 0, 0});
    M::ZTPlane b({0, 8, 0}, {0, -1, 0.2});
    planes->AddPlane(a);
    planes->AddPlane(b);
    auto square = makeRef<List<M::ZTVector2d>>();
    for (const M::ZTVector2d& v : {M::ZTVector2d(-0.1, -0.2), M::ZTVector2d(0.4, -0.1),
                                   M::ZTVector2d(0.3, 0.3), M::ZTVector2d(-0.2, 0.1)}) {
        square->Add(v);
    }
    auto view = makeRef<M::ZTProjection>();
    view->SetOrthographic(-60, 60, -60, 60, -60, 60);
    M::ZTTransform identity = shift({0, 0, 0});
    // Some tests pick entries by position: 0 is the box, 1 the plane, 2 the cylinder and 3 the
    // slab. Add new kinds at the end.
    return {
        {"box", box({5, 5, -0.5}, {20, 15, 0.5})},
        {"plane", makeRef<M::ZTPlaneSpatialFilter>(M::ZTPlane({16, 0, 0}, {1, 0.3, 0}))},
        {"cylinder", makeRef<M::ZTCylinderSpatialFilter>(M::ZTVector3d(15, 10, 0),
                                                         M::ZTVector3d(0, 0, 1), 6.0)},
        {"planar slab",
         makeRef<M::ZTPlanarSlabSpatialFilter>(M::ZTPlane({0, 0, 0.2}, {0, 0, 1}), 0.8)},
        {"polygon", makeRef<M::ZTPolygonSpatialFilter>(square, identity, view)},
        {"multiple", multi},
        {"multi-plane", planes},
        {"inverse", makeRef<M::ZTInverseFilter>(box({0, 0, -2}, {25, 30, 2}))},
    };
}

class ZTProjectFilters : public ZTProjectFiles {
protected:
    void SetUp() override {
        ZTProjectFiles::SetUp();
        project = open();
        // Read while the project has no filters, so this is the full set that expectations are
        // computed from.
        all = project->GetPoints(reading());
    }

    // What the three readers yield, which must agree.
    Indices read() const {
        // Returns a value, so only the non-fatal checks can be used in here. The estimate is held
        // to the exact count as well.
        const Indices one = indicesOf(project->GetPoints(reading()));
        EXPECT_EQ(indicesOf(project->GetPointsByBatchIteration(reading())), one);
        EXPECT_EQ(indicesOf(project->GetPointsByBatchIteration(reading(), 7)), one);
        EXPECT_EQ(project->GetNumberOfPointsEstimate(reading()), one.size());
        return one;
    }

    Ref<M::ZTProject> project;
    Points all;
};

TEST_F(ZTProjectFilters, TemporaryFiltersLetThroughWhatTheirPointTestKeeps) {
    for (const Kind& kind : everyKind()) {
        const Indices expected = keptBy(*kind.filter, all);
        // A filter that kept nothing or everything would make the comparison below pass too
        // easily, so each must really divide the points.
        ASSERT_GT(expected.size(), 0u) << kind.name;
        ASSERT_LT(expected.size(), std::size_t(all->get_Count())) << kind.name;

        const String id = project->AddTemporarySpatialFilter(kind.filter);
        ASSERT_FALSE(String::IsNullOrEmpty(id)) << kind.name;
        EXPECT_EQ(read(), expected) << kind.name;
        EXPECT_EQ(project->RemoveTemporarySpatialFilter(id), ZTCode::ztOK) << kind.name;
        // The full count has to return after removal, otherwise the next kind would be tested on
        // top of this one.
        EXPECT_EQ(read().size(), std::size_t(all->get_Count())) << kind.name;
    }
}

TEST_F(ZTProjectFilters, ClipsInsideAndOutsideAreComplements) {
    for (const Kind& kind : everyKind()) {
        // With true the clip hides what lies inside the filter, so the points that remain are
        // those outside. With false it is the other way round.
        const String inside = project->AddClip(kind.filter, true);
        ASSERT_FALSE(String::IsNullOrEmpty(inside)) << kind.name;
        const Indices outsideKept = read();
        EXPECT_EQ(outsideKept, keptBy(*kind.filter, all, false)) << kind.name;
        EXPECT_EQ(project->RemoveClip(inside), ZTCode::ztOK) << kind.name;

        ASSERT_FALSE(String::IsNullOrEmpty(project->AddClip(kind.filter, false))) << kind.name;
        const Indices insideKept = read();
        EXPECT_EQ(insideKept, keptBy(*kind.filter, all, true)) << kind.name;
        EXPECT_EQ(project->RemoveLastClip(), ZTCode::ztOK) << kind.name;

        Indices both = insideKept;
        both.insert(outsideKept.begin(), outsideKept.end());
        // The sizes add up only when no point is in both halves. The next check shows that none is
        // missing from them either.
        EXPECT_EQ(both.size(), insideKept.size() + outsideKept.size()) << kind.name;
        EXPECT_EQ(both, indicesOf(all)) << kind.name;
    }
    // Also confirms that the loop left no clip behind.
    EXPECT_EQ(project->RemoveLastClip(), ZTCode::ztFailed) << "no clip left";
}

TEST_F(ZTProjectFilters, FiltersAndClipsCombineAndGoAllAtOnce) {
    const auto kinds = everyKind();
    const Kind& box = kinds[0];
    const Kind& cylinder = kinds[2];
    project->AddTemporarySpatialFilter(box.filter);
    project->AddClip(cylinder.filter, true);
    Indices expected;
    const Indices inBox = keptBy(*box.filter, all);
    const Indices outOfCylinder = keptBy(*cylinder.filter, all, false);
    // A point must pass both: kept by the filter and not hidden by the clip. Near the box corner
    // (5, 5) points are about 11 from the cylinder's axis at (15, 10), outside its radius of 6, so
    // some remain.
    for (std::uint64_t i : inBox) {
        if (outOfCylinder.count(i)) expected.insert(i);
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(read(), expected);

    // The visible box follows.
    const M::ZTBox visible = project->GetVisibleBoundingBox();
    // The box filter spans x from 5 to 20 and y from 5 to 15, so the visible bounds may not reach
    // past these sides.
    EXPECT_GE(visible.minPoint.x, 5.0);
    EXPECT_LE(visible.maxPoint.y, 15.0);

    EXPECT_EQ(project->RemoveAllClips(), ZTCode::ztOK);
    // Removing the clips leaves the temporary filters in force. The two are kept apart and cleared
    // by separate calls.
    EXPECT_EQ(read(), inBox);
    EXPECT_EQ(project->RemoveAllTemporarySpatialFilters(), ZTCode::ztOK);
    EXPECT_EQ(read(), indicesOf(all));
}

TEST_F(ZTProjectFilters, TheProjectSharesTheFilterObject) {
    auto box = makeRef<M::ZTBoxSpatialFilter>(M::ZTVector3d(5, 5, -0.5),
                                              M::ZTVector3d(20, 15, 0.5));
    project->AddTemporarySpatialFilter(box);
    // Moved through its wrapper, the filter moves in the project too.
    M::ZTTransform by = shift({6.0, 3.0, 0.0});
    // Shifts the box by 6 in x and 3 in y, from (5, 5) to (11, 8) at its lower corner. The project
    // is not told, so read() follows only if both use the same filter.
    box->TransformBy(by);
    EXPECT_EQ(read(), keptBy(*box, all));
    // Disposed, its wrapper lets go; the project keeps filtering.
    const Indices before = read();
    box->Dispose();
    EXPECT_THROW(box->CheckPoint(M::ZTVector3d()), Runtime::NullReferenceException);
    EXPECT_EQ(read(), before);
}

TEST_F(ZTProjectFilters, FiltersOutliveTheirProject) {
    const auto kinds = everyKind();
    for (const Kind& kind : kinds) project->AddTemporarySpatialFilter(kind.filter);
    // The same filter objects serve as temporary filters and as clips at once, so the project
    // refers to each of them twice when it goes.
    for (const Kind& kind : kinds) project->AddClip(kind.filter, false);
    const Indices expected = keptBy(*kinds[0].filter, all);
    project->Dispose();
    // The points in `all` remain readable after the project is disposed, so the filter can be
    // asked about them again.
    EXPECT_EQ(keptBy(*kinds[0].filter, all), expected);
    // Only the absence of an exception counts here, the answer for a default box does not matter.
    for (const Kind& kind : kinds) EXPECT_NO_THROW(kind.filter->CheckBox(M::ZTBox()));
}

TEST_F(ZTProjectFilters, IdsTravelAsLegacyText) {
    const auto kinds = everyKind();
    const String first = project->AddTemporarySpatialFilter(kinds[0].filter);
    const String second = project->AddTemporarySpatialFilter(kinds[1].filter);
    // An id in its braced form has 32 hexadecimal digits, 4 hyphens and 2 braces, 38 characters in
    // all, with the closing brace at index 37.
    ASSERT_EQ(first.get_Length(), 38u);
    EXPECT_EQ(first[0], u'{');
    EXPECT_EQ(first[37], u'}');
    EXPECT_NE(first, second);

    // Whatever the caller's list holds, the engine answers the project's filters.
    auto given = makeRef<List<Ref<ZTSpatialFilter>>>();
    // The cylinder was never added to the project, so an answer built from this list would be easy
    // to tell from the two ids expected.
    given->Add(kinds[2].filter);
    Ref<List<String>> ids = project->GetTemporarySpatialFilters(given);
    ASSERT_EQ(ids->get_Count(), 2);
    // The ids come back in the order in which the filters were added.
    EXPECT_EQ((*ids)[0], first);
    EXPECT_EQ((*ids)[1], second);
    EXPECT_EQ(given->get_Count(), 1) << "the caller's list is only read";
    EXPECT_EQ(project->GetTemporarySpatialFilters(makeRef<List<Ref<ZTSpatialFilter>>>())
                  ->get_Count(),
              2);

    // Text that is no id reaches the engine as the nil id.
    EXPECT_EQ(project->RemoveTemporarySpatialFilter(String(u"not an id")),
              ZTCode::ztBadArgument);
    EXPECT_EQ(project->RemoveClip(String(u"{nope}")), ZTCode::ztBadArgument);
    EXPECT_EQ(project->RemoveTemporarySpatialFilter(String()), ZTCode::ztBadArgument);
    EXPECT_EQ(project->RemoveTemporarySpatialFilter(second), ZTCode::ztOK);
    // An id is good for one removal. Afterwards it is treated like an unknown one, and the first
    // filter is unaffected.
    EXPECT_EQ(project->RemoveTemporarySpatialFilter(second), ZTCode::ztBadArgument);
    EXPECT_EQ(project->GetTemporarySpatialFilters(given)->get_Count(), 1);

    const String clip = project->AddClip(kinds[3].filter, true);
    ASSERT_EQ(clip.get_Length(), 38u);
    EXPECT_EQ(project->RemoveClip(clip), ZTCode::ztOK);
    EXPECT_EQ(project->RemoveClip(clip), ZTCode::ztBadArgument);
}

TEST_F(ZTProjectFilters, MissingFiltersRaiseTheFilterText) {
    // The filter text is expected in the exception's parameter name, not in its message. An
    // exception of another type is not caught here and fails the test.
    const auto expectMissingFilter = [](auto&& call, const char* what) {
        try {
            call();
            ADD_FAILURE() << what << " raised nothing";
        } catch (const Runtime::ArgumentNullException& e) {
            EXPECT_EQ(e.get_ParamName(), String(M::ZTProject::kNullFilterText)) << what;
        }
    };
    expectMissingFilter([&] { project->AddTemporarySpatialFilter(nullptr); }, "filter");
    expectMissingFilter([&] { project->AddClip(nullptr, true); }, "clip");
    // A null element is found before anything reaches the engine.
    auto list = makeRef<List<Ref<ZTSpatialFilter>>>();
    list->Add(everyKind()[0].filter);
    list->Add(nullptr);
    expectMissingFilter([&] { project->GetTemporarySpatialFilters(list); }, "list element");
    // Still no filters: the valid first element of the refused list was not added to the project.
    EXPECT_EQ(project->GetTemporarySpatialFilters(makeRef<List<Ref<ZTSpatialFilter>>>())
                  ->get_Count(),
              0);
    // A missing list is the runtime's own error.
    EXPECT_THROW(project->GetTemporarySpatialFilters(nullptr), Runtime::NullReferenceException);
    EXPECT_EQ(read().size(), std::size_t(all->get_Count()));

    // A disposed filter has no engine filter to give.
    auto gone = makeRef<M::ZTBoxSpatialFilter>(M::ZTVector3d(0, 0, 0), M::ZTVector3d(1, 1, 1));
    gone->Dispose();
    // The wrapper object exists but is empty, so this raises a null reference and not the null
    // argument error of a missing filter.
    EXPECT_THROW(project->AddTemporarySpatialFilter(gone), Runtime::NullReferenceException);
}

}  // namespace
