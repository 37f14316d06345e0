/*
 * Drives the managed spatial filters together with the engine filters they hold, chiefly by asking
 * whether points and boxes are inside, outside or crossing a region. One helper builds a sample of
 * each kind, and the general tests for type, inversion and disposal loop over those samples; later
 * tests look closer at the polygon, multiple and multi-plane filters. To tell sharing from
 * copying, the tests change one object after the filter is built and then question the other. The
 * rest covers null arguments, disposed filters and failing allocations, where a filter must raise
 * an error and not work on half-made data.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "api/common/ZTBoxSpatialFilter.h"
#include "api/common/ZTCylinderSpatialFilter.h"
#include "api/common/ZTInverseFilter.h"
#include "api/common/ZTMultiPlaneSpatialFilter.h"
#include "api/common/ZTMultiSpatialFilter.h"
#include "api/common/ZTPlanarSlabSpatialFilter.h"
#include "api/common/ZTPlaneSpatialFilter.h"
#include "api/common/ZTPolygonSpatialFilter.h"
#include "platform/engine/ZTBoxSpatialFilter.h"
#include "platform/engine/ZTCylinderSpatialFilter.h"
#include "platform/engine/ZTInverseFilter.h"
#include "platform/engine/ZTMultiPlaneSpatialFilter.h"
#include "platform/engine/ZTMultiSpatialFilter.h"
#include "platform/engine/ZTPlanarSlabSpatialFilter.h"
#include "platform/engine/ZTPlaneSpatialFilter.h"
#include "platform/engine/ZTPolygonSpatialFilter.h"
#include "tests/support/KvGeRandomValues.h"
#include "tests/support/KvGeTestHooks.h"
#include "tests/support/ZTManagedNullChecks.h"

namespace {

using zttest::expectNullReference;

using kvtest::FailObjectsOf;

using namespace Velmora::Zentara::Managed;
namespace Data = Velmora::Zentara::Data;
namespace Foundation = Velmora::Zentara::Foundation;
using Result = ZTSpatialFilter::FilterResult;
using Runtime::List;
using Runtime::makeRef;
using Runtime::Ref;
using Runtime::String;

// With a translation alone the scale stays 1 and the rotation 0, so move({0, 0, 0}) serves as the
// identity.
ZTTransform move(const ZTVector3d& translation, const ZTVector3d& scale = {1, 1, 1},
                 const ZTVector3d& rotation = {0, 0, 0}) {
    ZTTransform t;
    t.set_translation(translation);
    t.set_scale(scale);
    t.set_rotation(rotation);
    return t;
}

// The corners are stored as given, without sorting, so callers pass the smaller one first.
ZTBox box(const ZTVector3d& a, const ZTVector3d& b) {
    ZTBox result;
    result.minPoint = a;
    result.maxPoint = b;
    return result;
}

// h is half the side: square(0.5) runs from -0.5 to 0.5, counter-clockwise from the lower left
// corner.
Ref<List<ZTVector2d>> square(double h) {
    auto list = makeRef<List<ZTVector2d>>();
    for (const ZTVector2d& p :
         {ZTVector2d(-h, -h), ZTVector2d(h, -h), ZTVector2d(h, h), ZTVector2d(-h, h)}) {
        list->Add(p);
    }
    return list;
}

// With limits of -1 and 1 the projection leaves x and y unchanged, so under an identity view
// polygon vertices can be read directly as x and y of the tested points.
Ref<ZTProjection> unitCube() {
    auto p = makeRef<ZTProjection>();
    p->SetOrthographic(-1, 1, -1, 1, -1, 1);
    return p;
}

// One of each class, with its type code.
struct Made {
    Ref<ZTEngineSpatialFilter> filter;
    FilterType type;
    // The value is repeated as a plain number so that renumbering the enum fails the test, which
    // comparing the enum with itself would not show.
    int code;
};

// Builds new filters on each call, so the test that disposes its samples cannot disturb another
// one.
std::vector<Made> everyClass() {
    ZTTransform identity = move({0, 0, 0});
    return {
        {makeRef<ZTInverseFilter>(Ref<ZTSpatialFilter>(
             makeRef<ZTBoxSpatialFilter>(ZTVector3d(0, 0, 0), ZTVector3d(1, 1, 1)))),
         FilterType::Inverse, 6},
        {makeRef<ZTPlaneSpatialFilter>(ZTPlane(0, 0, 1, 0)), FilterType::Plane, 1},
        {makeRef<ZTCylinderSpatialFilter>(ZTVector3d(0, 0, 0), ZTVector3d(0, 0, 1), 1.0),
         FilterType::Circle, 4},
        {makeRef<ZTBoxSpatialFilter>(ZTVector3d(-1, -1, -1), ZTVector3d(1, 1, 1)), FilterType::Box,
         3},
        {makeRef<ZTPlanarSlabSpatialFilter>(ZTPlane(0, 0, 1, 0), 2.0), FilterType::Planarslab, 7},
        {makeRef<ZTPolygonSpatialFilter>(square(0.5), identity, unitCube()), FilterType::Polygon,
         5},
        {makeRef<ZTMultiSpatialFilter>(FilterSetOperation::Union), FilterType::Multiple, 8},
        {makeRef<ZTMultiPlaneSpatialFilter>(), FilterType::MultiPlane, 2},
    };
}

TEST(ZTSpatialFilter, TheBaseImplementsNothing) {
    // Overrides nothing, so each call below reaches the base class version.
    struct Bare final : ZTSpatialFilter {};
    Bare bare;
    ZTTransform t;
    EXPECT_THROW(bare.CheckBox(ZTBox()), Runtime::NotImplementedException);
    EXPECT_THROW(bare.CheckPoint(ZTVector3d()), Runtime::NotImplementedException);
    EXPECT_THROW(bare.TransformBy(t), Runtime::NotImplementedException);
    EXPECT_THROW(bare.GetType(), Runtime::NotImplementedException);
    EXPECT_THROW(bare.GetInverse(), Runtime::NotImplementedException);
    EXPECT_THROW(bare.ToOrvixObject(), Runtime::NotImplementedException);

    // Nor can a multiple filter take it.
    ZTMultiSpatialFilter multi;
    // Adding asks the child for its engine filter, which the base cannot supply, so the same
    // exception comes through.
    EXPECT_THROW(multi.AddFilter(makeRef<Bare>()), Runtime::NotImplementedException);
}

TEST(ZTSpatialFilter, EveryClassReportsItsTypeAndInverts) {
    kvtest::RandomValues random(47);
    for (const Made& m : everyClass()) {
        EXPECT_EQ(m.filter->GetType(), m.type);
        EXPECT_EQ(static_cast<int>(m.filter->GetType()), m.code);
        // The managed and the engine enum are separate types, so they are compared by number.
        EXPECT_EQ(static_cast<int>(m.filter->ToOrvixObject()->getType()), m.code)
            << "the engine filter of the same kind";

        const Ref<ZTSpatialFilter> inverse = m.filter->GetInverse();
        EXPECT_EQ(inverse->GetType(), FilterType::Inverse);
        const Ref<ZTSpatialFilter> back = inverse->GetInverse();
        // There are two ways to an inverse, GetInverse and this constructor, and both must give
        // the same answers.
        const ZTInverseFilter byConstructor(Ref<ZTSpatialFilter>(m.filter));
        for (int i = 0; i < 300; ++i) {
            const ZTVector3d p(random.point(2.0));
            // Anything but Inside counts as not inside, so for each point exactly one of the
            // filter and its inverse may say Inside.
            const bool in = m.filter->CheckPoint(p) == Result::Inside;
            ASSERT_EQ(inverse->CheckPoint(p) == Result::Inside, !in) << m.code;
            ASSERT_EQ(byConstructor.CheckPoint(p) == Result::Inside, !in) << m.code;
            ASSERT_EQ(back->CheckPoint(p) == Result::Inside, in) << "inverted back " << m.code;
        }
        EXPECT_NE(inverse->ToOrvixObject().get(), m.filter->ToOrvixObject().get())
            << "the engine's inverse, not the filter it came from";
    }
}

TEST(ZTSpatialFilter, TransformByMovesTheRegionAndReturnsTheFilter) {
    ZTBoxSpatialFilter f(ZTVector3d(0, 0, 0), ZTVector3d(1, 1, 1));
    // Scaling comes before the translation: the unit box grows to 0..2 and then moves to 10..12 in
    // x. The other order would put it at 20..22.
    ZTTransform t = move({10, 0, 0}, {2, 2, 2});
    EXPECT_EQ(&f.TransformBy(t), &f);
    EXPECT_EQ(f.CheckPoint({11.5, 1.5, 1.5}), Result::Inside);
    EXPECT_EQ(f.CheckPoint({0.5, 0.5, 0.5}), Result::Outside);
    // A box equal to the region still counts as inside, so touching faces are allowed; the next
    // one starts at x = 9 and crosses the face at x = 10.
    EXPECT_EQ(f.CheckBox(box({10, 0, 0}, {12, 2, 2})), Result::Inside);
    EXPECT_EQ(f.CheckBox(box({9, 0, 0}, {11, 1, 1})), Result::Intersection);
    EXPECT_EQ(f.CheckBox(box({0, 0, 0}, {1, 1, 1})), Result::Outside);
    EXPECT_EQ(t.get_translation().x, 10.0);
    EXPECT_EQ(t.get_scale().x, 2.0) << "the transform is left as it was";

    // Other holders of the engine filter see the move.
    const Foundation::ZTSharedPtr<Data::ZTSpatialFilter> engine = f.ToOrvixObject();
    // Undoes only the translation, so the region is now 0..2 on each axis. The point at 1.5 lies
    // in it, but would be outside both the original box and the one at 10..12.
    ZTTransform back = move({-10, 0, 0});
    f.TransformBy(back);
    EXPECT_EQ(engine->checkPoint({1.5, 1.5, 1.5}), Data::ZTSpatialFilter::FilterResult::Inside);
}

TEST(ZTSpatialFilter, ConstructorsPassTheirArguments) {
    // Without a radius the filter uses 100. The point is 98 from the axis through x = 1, y = 2,
    // and its z of -50 lies behind the origin, so the cylinder is not cut off there.
    ZTCylinderSpatialFilter byDefault({1, 2, 3}, {0, 0, 2});
    EXPECT_EQ(byDefault.GetCylinder()->get_Radius(), 100.0);
    EXPECT_EQ(byDefault.CheckPoint({99, 2, -50}), Result::Inside);

    auto cylinder = makeRef<ZTCylinder>(2.5, ZTVector3d(0, 0, 0), ZTVector3d(1, 0, 0));
    cylinder->set_Height(4.0);
    ZTCylinderSpatialFilter fromCylinder(cylinder);
    const Ref<ZTCylinder> copy = fromCylinder.GetCylinder();
    EXPECT_EQ(copy->get_Radius(), 2.5);
    EXPECT_EQ(copy->get_Height(), 4.0);
    cylinder->set_Radius(7.0);
    EXPECT_EQ(fromCylinder.GetCylinder()->get_Radius(), 2.5) << "the engine keeps a copy";

    // Corners given in the wrong order are sorted, so the box still has its minimum at -1 and its
    // maximum at 1.
    ZTBoxSpatialFilter swapped({1, 1, 1}, {-1, -1, -1});
    ZTVector3d min, max;
    swapped.GetBox()->GetMinMaxPoints(min, max);
    EXPECT_EQ(min.x, -1.0);
    EXPECT_EQ(max.z, 1.0);

    // Only the coefficients reach the plane filters.
    ZTPlane plane(0, 0, 1, 0);
    // Origin and normal now describe x = 0, but the coefficients still say z = 0. The point (-5,
    // 0, 1) is inside by the coefficients, as z is 1, and would be outside by the new normal.
    plane.set_Origin({0, 0, 100});
    plane.set_Normal({1, 0, 0});
    EXPECT_EQ(ZTPlaneSpatialFilter(plane).CheckPoint({-5, 0, 1}), Result::Inside);
    // Inside is the side where Ax + By + Cz + D is not negative. With -z + 2, z = 1 gives 1 and is
    // inside, z = 3 gives -1 and is outside.
    plane.set_C(-1);
    plane.set_D(2);
    EXPECT_EQ(ZTPlaneSpatialFilter(plane).CheckPoint({0, 0, 1}), Result::Inside) << "z <= 2";
    EXPECT_EQ(ZTPlaneSpatialFilter(plane).CheckPoint({0, 0, 3}), Result::Outside);

    ZTPlanarSlabSpatialFilter slab(plane, 3.0);
    EXPECT_EQ(slab.GetThickness(), 3.0);
    const ZTPlane kept = slab.GetPlane();
    EXPECT_EQ(kept.get_C(), -1.0);
    EXPECT_EQ(kept.get_D(), 2.0);
    // Scaling by 2 acts on the position as well as the thickness: the plane goes from z = 2 to z =
    // 4 and the slab from 3 to 6.
    ZTTransform twice = move({0, 0, 0}, {2, 2, 2});
    slab.TransformBy(twice);
    EXPECT_NEAR(slab.GetThickness(), 6.0, 1e-14);
    EXPECT_NEAR(slab.GetPlane().get_Origin().z, 4.0, 1e-14);
}

TEST(ZTSpatialFilter, NullArgumentsMakeNoEngineObject) {
    // The total is taken before the two failing constructors. A difference of 2, one holder each,
    // shows that the argument is checked before an engine filter is allocated.
    const long before = kvtest::AllocationCounter::total();
    try {
        // The braces matter: with round brackets this line would declare a function and construct
        // nothing.
        ZTInverseFilter f{Ref<ZTSpatialFilter>()};
        ADD_FAILURE();
    } catch (const Runtime::ArgumentNullException& e) {
        EXPECT_EQ(e.get_Message(), String(Runtime::ArgumentNullException::kDefaultMessage));
    }
    try {
        ZTCylinderSpatialFilter f{Ref<ZTCylinder>()};
        ADD_FAILURE();
    } catch (const Runtime::ArgumentNullException& e) {
        EXPECT_EQ(e.get_Message(), String(Runtime::ArgumentNullException::kDefaultMessage));
    }
    EXPECT_EQ(kvtest::AllocationCounter::total() - before, 2) << "only the two empty holders";

    ZTTransform t;
    // A missing list, projection or child raises the plain null reference error here, not the
    // argument error of the two constructors above.
    EXPECT_THROW(ZTPolygonSpatialFilter(Ref<List<ZTVector2d>>(), t, unitCube()),
                 Runtime::NullReferenceException);
    EXPECT_THROW(ZTPolygonSpatialFilter(square(1), t, Ref<ZTProjection>()),
                 Runtime::NullReferenceException);
    ZTMultiPlaneSpatialFilter planes;
    EXPECT_THROW(planes.AddPlanes(Ref<List<ZTPlane>>()), Runtime::NullReferenceException);
    ZTMultiSpatialFilter multi;
    EXPECT_THROW(multi.AddFilter(Ref<ZTSpatialFilter>()), Runtime::NullReferenceException);
}

TEST(ZTSpatialFilter, DisposedFiltersRaiseTheNullReferenceError) {
    for (const Made& m : everyClass()) {
        // Disposing twice must be harmless, and the members must still raise afterwards.
        m.filter->Dispose();
        m.filter->Dispose();
        ZTEngineSpatialFilter& f = *m.filter;
        ZTTransform t = move({1, 0, 0});
        expectNullReference([&] { f.CheckBox(ZTBox()); }, "CheckBox");
        expectNullReference([&] { f.CheckPoint(ZTVector3d()); }, "CheckPoint");
        expectNullReference([&] { f.TransformBy(t); }, "TransformBy");
        expectNullReference([&] { f.GetInverse(); }, "GetInverse");
        expectNullReference([&] { f.ToOrvixObject(); }, "ToOrvixObject");
        expectNullReference([&] { ZTInverseFilter inverse{Ref<ZTSpatialFilter>(m.filter)}; },
                            "inverting it");
        expectNullReference(
            [&] { ZTMultiSpatialFilter().AddFilter(Ref<ZTSpatialFilter>(m.filter)); }, "adding it");
        EXPECT_EQ(static_cast<int>(f.GetType()), m.code) << "the type needs no engine object";
    }

    // The getters of the single classes cannot be reached through the base reference used above,
    // so these filters are built by their own types and then disposed together.
    ZTCylinderSpatialFilter c;
    ZTBoxSpatialFilter b;
    ZTPlanarSlabSpatialFilter s;
    ZTTransform t;
    ZTPolygonSpatialFilter p(square(1), t, unitCube());
    ZTMultiSpatialFilter m;
    ZTMultiPlaneSpatialFilter mp;
    for (ZTEngineSpatialFilter* f :
         std::initializer_list<ZTEngineSpatialFilter*>{&c, &b, &s, &p, &m, &mp}) {
        f->Dispose();
    }
    ZTPlane plane;
    expectNullReference([&] { c.GetCylinder(); }, "GetCylinder");
    expectNullReference([&] { b.GetBox(); }, "GetBox");
    expectNullReference([&] { s.GetPlane(); }, "GetPlane");
    expectNullReference([&] { s.GetThickness(); }, "GetThickness");
    expectNullReference([&] { p.GetPolygonVertices(); }, "GetPolygonVertices");
    expectNullReference([&] { p.GetViewMatrix(); }, "GetViewMatrix");
    expectNullReference([&] { p.GetProjectionMatrix(); }, "GetProjectionMatrix");
    expectNullReference([&] { m.AddFilter(makeRef<ZTBoxSpatialFilter>()); }, "AddFilter");
    expectNullReference([&] { mp.AddPlane(plane); }, "AddPlane");
    // Even an empty list must raise: the disposed state counts although there is nothing to add.
    expectNullReference([&] { mp.AddPlanes(makeRef<List<ZTPlane>>()); }, "AddPlanes");
    expectNullReference([&] { mp.ClearPlanes(); }, "ClearPlanes");
    expectNullReference([&] { mp.GetNumberOfPlanes(); }, "GetNumberOfPlanes");
    expectNullReference([&] { mp.GetPlanes(); }, "GetPlanes");
}

TEST(ZTSpatialFilter, AFilterThatCouldNotBeMadeRaisesTheNullReferenceError) {
    FailObjectsOf<Data::ZTBoxSpatialFilter> fail;
    // The constructor itself does not raise when the engine filter cannot be allocated; the error
    // comes with the first use.
    ZTBoxSpatialFilter f(ZTVector3d(0, 0, 0), ZTVector3d(1, 1, 1));
    expectNullReference([&] { f.CheckPoint(ZTVector3d()); }, "CheckPoint");
    expectNullReference([&] { f.GetBox(); }, "GetBox");
}

// Under every failing allocation the polygon filter is made whole, or is
// missing, or the failure is raised: never a filter short of vertices.
TEST(ZTSpatialFilter, APolygonIsNeverMadeShortOfVertices) {
    ZTTransform t;
    // The arguments are made before any failure is switched on, so the allowed count covers only
    // the making of the filter.
    const Ref<List<ZTVector2d>> vertices = square(1);
    const Ref<ZTProjection> projection = unitCube();
    int raised = 0, missing = 0;
    // Each round lets one more allocation succeed, which moves the failure one step further
    // through the construction.
    for (long allowed = 0; allowed < 12; ++allowed) {
        // Declared outside the failing scope so that the vertices are read back with allocation
        // working again.
        std::unique_ptr<ZTPolygonSpatialFilter> p;
        {
            kvtest::FailAllocations fail(allowed);
            try {
                p = std::make_unique<ZTPolygonSpatialFilter>(vertices, t, projection);
            } catch (const std::bad_alloc&) {
                ++raised;
                continue;
            }
        }
        try {
            // Two outcomes pass here: all four vertices, or the null reference error. Any other
            // count would be a filter cut short.
            EXPECT_EQ(p->GetPolygonVertices()->get_Count(), 4) << allowed;
        } catch (const Runtime::NullReferenceException&) {
            ++missing;
        }
    }
    // Both kinds of failure must have occurred, otherwise the loop could pass without having
    // tested anything.
    EXPECT_GT(raised, 0);
    EXPECT_GT(missing, 0);
}

// --------------------------------------------------------------- polygon

TEST(ZTPolygonSpatialFilter, KeepsItsVerticesViewAndProjection) {
    auto vertices = makeRef<List<ZTVector2d>>();
    // The coordinates are exact binary fractions and all different in x, so a lost digit or a
    // changed order shows up in the exact comparison below.
    for (const ZTVector2d& p : {ZTVector2d(0.5, 0), ZTVector2d(-0.25, 0.75), ZTVector2d(-1, -1),
                                ZTVector2d(0.125, -0.5)}) {
        vertices->Add(p);
    }
    ZTTransform view = move({1, 2, 3}, {1, 1, 1}, {0.1, 0.2, 0.3});
    auto projection = makeRef<ZTProjection>();
    projection->SetPerspective(30, 1.5, 1, 50);
    ZTPolygonSpatialFilter f(vertices, view, projection);

    const Ref<List<ZTVector2d>> back = f.GetPolygonVertices();
    ASSERT_EQ(back->get_Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ((*back)[i].x, (*vertices)[i].x);
        EXPECT_EQ((*back)[i].y, (*vertices)[i].y);
    }
    const ZTTransform v = f.GetViewMatrix();
    // The parts of the view are compared with a small tolerance, unlike the vertices, which must
    // come back exactly.
    EXPECT_NEAR(v.get_translation().y, 2.0, 1e-14);
    EXPECT_NEAR(v.get_rotation().z, 0.3, 1e-14);
    EXPECT_NEAR(v.get_scale().x, 1.0, 1e-14);

    // Later changes to the arguments do not reach the filter.
    const ZTVector3d probe(0.3, -0.2, -10);
    // Taken before the projection argument is changed. The filter's own projection must then give
    // the identical x, so no tolerance is needed.
    const ZTVector3d expected = f.GetProjectionMatrix()->TransformPoint(probe);
    projection->SetPerspective(60, 1, 1, 5);
    view.set_translation({100, 0, 0});
    EXPECT_EQ(f.GetProjectionMatrix()->TransformPoint(probe).x, expected.x);
    EXPECT_NEAR(f.GetViewMatrix().get_translation().x, 1.0, 1e-14);

    // The moved view sees a moved point where the old one saw the point.
    const ZTTransform before = f.GetViewMatrix();
    ZTTransform shift = move({0, 0, 5}, {2, 2, 2}, {0.5, 0, 0});
    // Moving the region by shift means the view must first undo it: new view = old view after the
    // inverse of shift. Hence applying the new view to shift(q) gives what the old view gave for
    // q.
    f.TransformBy(shift);
    const ZTVector3d q(1, -2, 3);
    const ZTVector3d seen = before.MultiplyBy(q);
    const ZTVector3d seenMoved = f.GetViewMatrix().MultiplyBy(shift.MultiplyBy(q));
    EXPECT_NEAR(seenMoved.x, seen.x, 1e-12);
    EXPECT_NEAR(seenMoved.y, seen.y, 1e-12);
    EXPECT_NEAR(seenMoved.z, seen.z, 1e-12);

    ZTTransform identity = move({0, 0, 0});
    // A polygon without vertices is allowed and contains nothing, whereas a multi-plane filter
    // without planes lets its test point in.
    ZTPolygonSpatialFilter empty(makeRef<List<ZTVector2d>>(), identity, unitCube());
    EXPECT_EQ(empty.GetPolygonVertices()->get_Count(), 0);
    EXPECT_EQ(empty.CheckPoint({0, 0, 0}), Result::Outside);
    EXPECT_EQ(ZTPolygonSpatialFilter(square(0.5), identity, unitCube()).CheckPoint({0.25, 0, 0}),
              Result::Inside);
}

// -------------------------------------------------------------- multiple

TEST(ZTMultiSpatialFilter, SharesItsChildren) {
    auto a = makeRef<ZTBoxSpatialFilter>(ZTVector3d(0, 0, 0), ZTVector3d(1, 1, 1));
    auto b = makeRef<ZTBoxSpatialFilter>(ZTVector3d(5, 0, 0), ZTVector3d(6, 1, 1));
    ZTMultiSpatialFilter both(FilterSetOperation::Union);
    both.AddFilter(a);
    both.AddFilter(b);
    // Adding the same filter again is not refused or merged: the engine list grows to three, with
    // its first and third entries the same object.
    both.AddFilter(a);
    EXPECT_EQ(both.CheckPoint({0.5, 0.5, 0.5}), Result::Inside);
    EXPECT_EQ(both.CheckPoint({5.5, 0.5, 0.5}), Result::Inside);
    EXPECT_EQ(both.CheckPoint({3, 0.5, 0.5}), Result::Outside);
    const auto engine = both.ToOrvixObject().dynamicCast<Data::ZTMultiSpatialFilter>();
    EXPECT_EQ(engine->getSetOperation(), Data::FilterSetOperation::Union);
    EXPECT_EQ(engine->getFilters().getSize(), 3u);
    EXPECT_EQ(engine->getFilters()[0].get(), engine->getFilters()[2].get()) << "the same twice";

    // With no operation given the children are intersected, and the two boxes, 0..1 and 5..6 in x,
    // have nothing in common.
    ZTMultiSpatialFilter common;
    common.AddFilter(a);
    common.AddFilter(b);
    EXPECT_EQ(common.CheckPoint({0.5, 0.5, 0.5}), Result::Outside) << "the intersection";

    // Dispose gives up only this wrapper's share; the engine box lives on as long as the multiple
    // filter holds it.
    a->Dispose();
    EXPECT_EQ(both.CheckPoint({0.5, 0.5, 0.5}), Result::Inside) << "disposed, still shared";
    ZTTransform t = move({0, 10, 0});
    // The child is moved through its own wrapper, to y 10..11, and the multiple filter sees it
    // because both use one engine object.
    b->TransformBy(t);
    EXPECT_EQ(both.CheckPoint({5.5, 10.5, 0.5}), Result::Inside);

    // Moving the multiple filter moves the child, once although it is there twice.
    ZTTransform up = move({0, 0, 3});
    // The first box goes from z 0..1 to 3..4. Had it been moved once per entry it would be at
    // 6..7, and the point at 6.5 would be inside. The second box moves too, which its own wrapper
    // shows.
    both.TransformBy(up);
    EXPECT_EQ(both.CheckPoint({0.5, 0.5, 3.5}), Result::Inside);
    EXPECT_EQ(both.CheckPoint({0.5, 0.5, 6.5}), Result::Outside);
    EXPECT_EQ(b->CheckPoint({5.5, 10.5, 3.5}), Result::Inside);
}

TEST(ZTMultiSpatialFilter, RefusesToContainItself) {
    auto outer = makeRef<ZTMultiSpatialFilter>();
    auto inner = makeRef<ZTMultiSpatialFilter>(FilterSetOperation::Union);
    auto expectRefused = [](ZTMultiSpatialFilter& into, const Ref<ZTSpatialFilter>& what) {
        try {
            into.AddFilter(what);
            ADD_FAILURE() << "accepted";
        } catch (const Runtime::NativeException& e) {
            EXPECT_STREQ(e.thrownText(), "A multiple spatial filter can't contain itself.");
        }
    };
    expectRefused(*outer, outer);
    outer->AddFilter(inner);
    // The cycle is indirect here: the outer filter already holds the inner one, so the check has
    // to look through the children and not just compare the two filters.
    expectRefused(*inner, outer);
    inner->AddFilter(makeRef<ZTPlaneSpatialFilter>());
    // The answer passes through two levels: the outer intersection asks the inner union, which
    // asks the plane filter.
    EXPECT_EQ(outer->CheckPoint({0, 0, 1}), Result::Inside);
    // Its inverse is a copy, which it may hold.
    outer->AddFilter(outer->GetInverse());
    EXPECT_EQ(outer->CheckPoint({0, 0, 1}), Result::Outside) << "a region and its complement";
}

// ------------------------------------------------------------ multi-plane

TEST(ZTMultiPlaneSpatialFilter, TakesPlanesByTheirCoefficients) {
    ZTMultiPlaneSpatialFilter f;
    // An empty list is accepted and adds nothing. Without planes there is no condition to fail, so
    // the point is inside.
    f.AddPlanes(makeRef<List<ZTPlane>>());
    EXPECT_EQ(f.GetNumberOfPlanes(), 0u);
    EXPECT_EQ(f.CheckPoint({7, 7, 7}), Result::Inside);

    // 2z = 0 becomes z = 0 with the normal (0, 0, 1). The origin set next is ignored, otherwise
    // the point at z = 1 would be below the floor and outside.
    ZTPlane floor(0, 0, 2, 0);
    floor.set_Origin({0, 0, 10});
    f.AddPlane(floor);
    auto more = makeRef<List<ZTPlane>>();
    // The normal is shortened to (0, 0, -1) and D is 5, so this plane keeps z up to 5. The one
    // after it, x + 1 = 0, keeps x from -1 upwards.
    more->Add(ZTPlane({0, 0, 5}, {0, 0, -3}));
    more->Add(ZTPlane(1, 0, 0, 1));
    f.AddPlanes(more);
    ASSERT_EQ(f.GetNumberOfPlanes(), 3u);
    // A point has to satisfy all planes: z = 6 gives -1 in the second, and x = -2 gives -1 in the
    // third.
    EXPECT_EQ(f.CheckPoint({0, 0, 1}), Result::Inside);
    EXPECT_EQ(f.CheckPoint({0, 0, 6}), Result::Outside);
    EXPECT_EQ(f.CheckPoint({-2, 0, 1}), Result::Outside);

    // The planes come back in the order they were added, rebuilt from the engine's coefficients,
    // so each origin is -D times the normal: x = -1 for the third.
    const Ref<List<ZTPlane>> planes = f.GetPlanes();
    ASSERT_EQ(planes->get_Count(), 3);
    EXPECT_EQ((*planes)[0].get_Origin().z, 0.0) << "the changed origin never reached the engine";
    EXPECT_EQ((*planes)[0].get_C(), 1.0);
    EXPECT_EQ((*planes)[1].get_D(), 5.0);
    EXPECT_EQ((*planes)[2].get_Origin().x, -1.0);

    f.ClearPlanes();
    EXPECT_EQ(f.GetNumberOfPlanes(), 0u);
    // After clearing, the result is an empty list and not a null reference.
    EXPECT_EQ(f.GetPlanes()->get_Count(), 0);
}

}  // namespace
