/*
 * Checks the spatial filters against geometric definitions written separately from their code. A
 * list of shapes pairs a factory for a filter with a predicate for its region, and the
 * parameterised tests put each shape through the same questions: points, boxes, transforms,
 * batches, inverses and clones. Random samples use fixed seeds, so a failure can be repeated. A
 * box answer of Inside or Outside is a promise about all the points in the box, while Intersection
 * promises nothing and is accepted wherever it appears. The later tests cover what belongs to
 * single kinds, such as defaults, reported geometry, failed allocations and the sharing of child
 * filters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGeMatrix3d.h"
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

namespace {

using namespace Velmora::Zentara::Data;
using Velmora::Zentara::Foundation::ZTBox;
using Velmora::Zentara::Foundation::ZTBuffer;
using Velmora::Zentara::Foundation::ZTCylinder;
using Velmora::Zentara::Foundation::ZTProjection;
using Velmora::Zentara::Foundation::ZTRotationMatrix;
using Velmora::Zentara::Foundation::ZTSharedPtr;
using Velmora::Zentara::Foundation::ZTTransform;
using Velmora::Zentara::Foundation::ZTVector2T;
using Velmora::Zentara::Foundation::ZTVector3T;
using Result = ZTSpatialFilter::FilterResult;
using Filter = ZTSharedPtr<ZTSpatialFilter>;

ZTVector3T<double> v3(const KvGePoint3d& p) { return {p.x, p.y, p.z}; }

template <class T, class... Args>
Filter make(Args&&... args) {
    // The new object goes straight into a shared pointer to the base class, so the tests handle
    // all kinds alike and none has to be deleted by hand.
    return Filter(new T(std::forward<Args>(args)...));
}

// Only a plain Inside counts. Outside and Intersection both give false.
bool inside(const Filter& f, const KvGePoint3d& p) {
    return f->checkPoint(v3(p)) == Result::Inside;
}

ZTTransform translation(double x, double y, double z) {
    return ZTTransform(ZTRotationMatrix(), {x, y, z});
}

// One scale serves all three axes, so angles and proportions survive: a circle stays a circle and
// lengths grow by s.
ZTTransform similarity(double rx, double ry, double rz, double s, const ZTVector3T<double>& t) {
    return ZTTransform(ZTRotationMatrix({rx, ry, rz}, {s, s, s}), t);
}

// ---------------------------------------------------------------- the shapes

// The shapes below, each beside its geometric definition written out here
// without the filters' code.
struct Shape {
    std::string name;
    // Gives a new filter at each call, so a test may move its filter without disturbing other
    // tests that use the same shape.
    std::function<Filter()> make;
    // Describes the region before any move. It is never asked about a transformed filter directly.
    std::function<bool(const KvGePoint3d&)> contains;
};

// The bounds are inclusive, so points on a face belong to the box.
bool inBox(const KvGePoint3d& p, const KvGePoint3d& lo, const KvGePoint3d& hi) {
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// Winding number of a simple polygon, a different rule from the filter's
// even-odd count that agrees with it for such polygons.
bool inSimplePolygon(const std::vector<ZTVector2T<double>>& poly, double x, double y) {
    // Sums the signed angles under which the edges are seen from (x, y). The sum is a full turn of
    // 2 pi in either direction for a point inside and 0 for one outside, so half a turn separates
    // the two despite rounding.
    double angle = 0.0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const auto& a = poly[i];
        const auto& b = poly[(i + 1) % poly.size()];
        // The cross product over the dot product gives the signed angle between the two
        // directions. From the centre of the square with corners at plus and minus 1, the bottom
        // edge has cross 2 and dot 0, a quarter turn, and four such edges make the full one.
        angle += std::atan2((a.x - x) * (b.y - y) - (a.y - y) * (b.x - x),
                            (a.x - x) * (b.x - x) + (a.y - y) * (b.y - y));
    }
    return std::fabs(angle) > 3.141592653589793;
}

// A square from -0.8 to 0.8 with its upper right part, beyond 0.1 in both directions, cut away.
// The notch makes it concave, so treating the polygon as its convex hull or its bounding rectangle
// gives wrong answers.
const std::vector<ZTVector2T<double>> kLShape = {{-0.8, -0.8}, {0.8, -0.8}, {0.8, 0.1},
                                                 {0.1, 0.1},   {0.1, 0.8},  {-0.8, 0.8}};

ZTBuffer<ZTVector2T<double>> buffer(const std::vector<ZTVector2T<double>>& points) {
    ZTBuffer<ZTVector2T<double>> b;
    for (const auto& p : points) b.append(p);
    return b;
}

// A camera at (3, 4, 20) looking at the origin; near 15, far 25.
ZTTransform cameraView() {
    // The eye is about 20.6 from the origin, the root of 9 + 16 + 400, so the depth range 15 to 25
    // lies on both sides of the origin and the samples fall within it and beyond it.
    return Velmora::Zentara::Foundation::lookAt({3, 4, 20}, {0, 0, 0}, {0, 1, 0});
}

bool inLShapeView(const KvGePoint3d& p, bool perspective) {
    const ZTVector3T<double> v = cameraView() * v3(p);
    // The camera looks along its negative z axis, so a point in front of it has a negative v.z and
    // a positive depth.
    const double dz = -v.z;
    if (dz < 15.0 || dz > 25.0) return false;
    if (perspective) {
        // The 25 degrees count as half the opening angle: at depth 20 a height of 20 * tan(25°),
        // about 9.33, is mapped to 1. The width is additionally divided by the aspect ratio of
        // 1.25.
        const double f = 1.0 / std::tan(25.0 * 3.141592653589793 / 180.0);
        return inSimplePolygon(kLShape, f / 1.25 * v.x / dz, f * v.y / dz);
    }
    // Half the width and height of the orthographic window, 12 and 9, take the view to the range
    // -1 to 1 in which the polygon is given. Depth does not affect the size here.
    return inSimplePolygon(kLShape, v.x / 12.0, v.y / 9.0);
}

std::vector<Shape> shapes() {
    std::vector<Shape> s;
    const KvGePoint3d lo(-3, -2, -1), hi(4, 3, 5);
    // The upper corner is passed first on purpose, so the filter has to sort the corners itself.
    s.push_back({"box", [=] { return make<ZTBoxSpatialFilter>(v3(hi), v3(lo)); },
                 [=](const KvGePoint3d& p) { return inBox(p, lo, hi); }});

    const KvGePoint3d o(1, -1, 2);
    const KvGeVector3d n = KvGeVector3d(1, 2, -2).normal();
    // The filter receives a normal of length 3 while the definition uses the unit one. Only the
    // sign of the distance matters, so both must agree, and the plane itself belongs to the
    // region.
    s.push_back({"plane", [=] { return make<ZTPlaneSpatialFilter>(KvGePlane(o, n * 3.0)); },
                 [=](const KvGePoint3d& p) { return (p - o).dotProduct(n) >= 0.0; }});
    // The thickness is the full width: 5.0 reaches 2.5 to either side of the plane.
    s.push_back({"slab", [=] { return make<ZTPlanarSlabSpatialFilter>(KvGePlane(o, n), 5.0); },
                 [=](const KvGePoint3d& p) { return std::fabs((p - o).dotProduct(n)) <= 2.5; }});

    const KvGeVector3d axis = KvGeVector3d(0, 1, 1).normal();
    // The filter is given the direction (0, 3, 3), which is not of unit length, while the
    // definition uses the normalised axis. With no height set, the cylinder runs on without end
    // both ways.
    s.push_back(
        {"cylinder",
         [=] { return make<ZTCylinderSpatialFilter>(v3(o), ZTVector3T<double>(0, 3, 3), 4.0); },
         [=](const KvGePoint3d& p) {
             const KvGeVector3d d = p - o;
             // Removing the part of d along the axis leaves the offset at right angles to it,
             // whose length is the distance from the axis.
             return (d - axis * d.dotProduct(axis)).length() <= 4.0;
         }});
    s.push_back({"bounded cylinder",
                 [=] {
                     ZTCylinder c(4.0, o, axis);
                     // The height is measured from the origin in the direction of the axis, not to
                     // both sides of it, so the region covers 0 to 6 along it.
                     c.setHeight(6.0);
                     return make<ZTCylinderSpatialFilter>(c);
                 },
                 [=](const KvGePoint3d& p) {
                     const KvGeVector3d d = p - o;
                     const double along = d.dotProduct(axis);
                     return (d - axis * along).length() <= 4.0 && along >= 0.0 && along <= 6.0;
                 }});

    s.push_back({"perspective polygon",
                 [] {
                     ZTProjection projection;
                     projection.setPerspective(25.0, 1.25, 15.0, 25.0);
                     return make<ZTPolygonSpatialFilter>(buffer(kLShape), cameraView(), projection);
                 },
                 [](const KvGePoint3d& p) { return inLShapeView(p, true); }});
    s.push_back({"orthographic polygon",
                 [] {
                     ZTProjection projection;
                     projection.setOrthographic(-12, 12, -9, 9, 15, 25);
                     return make<ZTPolygonSpatialFilter>(buffer(kLShape), cameraView(), projection);
                 },
                 [](const KvGePoint3d& p) { return inLShapeView(p, false); }});

    // A tetrahedron, every normal inward.
    const KvGePoint3d t[4] = {{-5, -5, -5}, {6, -4, -3}, {-2, 7, -4}, {-1, -2, 8}};
    // Gives the plane through the three corners other than corner i. The corners are captured by
    // value because the closures that use this lambda stay in use after shapes() has returned.
    auto face = [t](int i) {
        const KvGePoint3d& a = t[(i + 1) % 4];
        const KvGePoint3d& b = t[(i + 2) % 4];
        const KvGePoint3d& c = t[(i + 3) % 4];
        KvGeVector3d normal = (b - a).crossProduct(c - a);
        // The order of the corners does not tell which way the cross product points. Corner i lies
        // on the inner side of its opposite face, so the normal is turned towards it.
        if (normal.dotProduct(t[i] - a) < 0.0) normal.negate();
        return KvGePlane(a, normal);
    };
    s.push_back({"multi-plane",
                 [=] {
                     // Held by its own type while it is filled, because addPlane belongs to this
                     // kind of filter and the result is returned as a pointer to the base.
                     auto f = new ZTMultiPlaneSpatialFilter();
                     for (int i = 0; i < 4; ++i) f->addPlane(face(i));
                     return Filter(f);
                 },
                 [=](const KvGePoint3d& p) {
                     for (int i = 0; i < 4; ++i) {
                         if (face(i).signedDistanceTo(p) < 0.0) return false;
                     }
                     return true;
                 }});

    // Taken by position, so the order of the push_back calls above matters. They are copies, since
    // later calls may move the vector's elements and the closures below outlive it.
    const Shape box = s[0], cylinder = s[3], slab = s[2];
    s.push_back({"intersection",
                 [=] {
                     auto f = new ZTMultiSpatialFilter(FilterSetOperation::Intersection);
                     f->addFilter(box.make());
                     f->addFilter(cylinder.make());
                     return Filter(f);
                 },
                 [=](const KvGePoint3d& p) { return box.contains(p) && cylinder.contains(p); }});
    s.push_back({"union",
                 [=] {
                     auto f = new ZTMultiSpatialFilter(FilterSetOperation::Union);
                     f->addFilter(box.make());
                     f->addFilter(slab.make());
                     return Filter(f);
                 },
                 [=](const KvGePoint3d& p) { return box.contains(p) || slab.contains(p); }});
    s.push_back({"inverse", [=] { return box.make()->getInverse(); },
                 [=](const KvGePoint3d& p) { return !box.contains(p); }});
    return s;
}

// GoogleTest finds this function by its name and uses it to print the parameter in messages, where
// it would otherwise show the raw bytes of the struct.
void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

class EveryShape : public testing::TestWithParam<Shape> {};

INSTANTIATE_TEST_SUITE_P(Filters, EveryShape, testing::ValuesIn(shapes()),
                         [](const testing::TestParamInfo<Shape>& info) {
                             std::string name = info.param.name;
                             // Test names may hold just letters, digits and underscores, so
                             // "multi-plane" becomes multi_plane. The results must also stay
                             // distinct from one another.
                             for (char& c : name) {
                                 if (c == ' ' || c == '-') c = '_';
                             }
                             return name;
                         });

TEST_P(EveryShape, PointTestIsTheGeometricDefinition) {
    const Filter f = GetParam().make();
    kvtest::RandomValues random(17);
    int in = 0;
    for (int i = 0; i < 4000; ++i) {
        const KvGePoint3d p = random.point(10.0);
        const bool expected = GetParam().contains(p);
        ASSERT_EQ(inside(f, p), expected) << p.x << ", " << p.y << ", " << p.z;
        in += expected ? 1 : 0;
    }
    // With both limits the sample has to include more than 1 percent inside and leave some
    // outside, so a filter that gave one answer for everything could not pass.
    EXPECT_GT(in, 40) << "the sample must reach inside";
    EXPECT_LT(in, 3900) << "and outside";
}

// Every answer about a box must hold for the points in it.
void expectBoxAnswersHold(const Filter& f, kvtest::RandomValues& random, int boxes,
                          bool expectSure = true) {
    // Counts the definite answers. A filter that called each box undecided would never be
    // contradicted, so the counts are what demand a useful answer.
    int sureInside = 0, sureOutside = 0;
    for (int i = 0; i < boxes; ++i) {
        const KvGePoint3d c = random.point(9.0);
        const KvGeVector3d half(random.uniform(0.01, 3), random.uniform(0.01, 3),
                                random.uniform(0.01, 3));
        const Result r = f->checkBox(ZTBox(v3(c + half), v3(c - half)));
        // Undecided is permitted even for a box that lies entirely on one side; it costs time but
        // is never wrong.
        if (r == Result::Intersection) continue;
        (r == Result::Inside ? sureInside : sureOutside)++;
        // The first 27 values of k are read as three base-3 digits, one per axis, each minus 1. So
        // k = 0 is the lowest corner, 13 the centre, 26 the highest corner, and 5 gives (1, 0,
        // -1), the middle of an edge. The remaining 33 points are random.
        for (int k = 0; k < 60; ++k) {
            KvGePoint3d p = c;
            for (unsigned a = 0; a < 3; ++a) {
                // Corners, face and edge midpoints first, then anywhere.
                const double u = k < 27 ? double((k / (a == 0   ? 1
                                                       : a == 1 ? 3
                                                                : 9)) %
                                                 3) -
                                              1.0
                                        : random.uniform(-1, 1);
                p[a] += u * half[a];
            }
            ASSERT_EQ(inside(f, p), r == Result::Inside)
                << "box " << i << " answered " << int(r) << " but holds " << p.x << ", " << p.y
                << ", " << p.z;
        }
    }
    // Callers switch this off where a moved filter, tried with fewer boxes, need not give both
    // kinds of definite answer.
    if (expectSure) {
        EXPECT_GT(sureInside, 0) << "some boxes are sure to be inside";
        EXPECT_GT(sureOutside, 0) << "and some outside";
    }
}

TEST_P(EveryShape, BoxAnswersNeverContradictItsPoints) {
    const Filter f = GetParam().make();
    kvtest::RandomValues random(23);
    expectBoxAnswersHold(f, random, 1500);
}

// The seed is fixed, so each call returns the same list and other tests can rely on its last
// entry. The list goes from a plain shift to a general affine map.
std::vector<ZTTransform> moves() {
    kvtest::RandomValues random(5);
    std::vector<ZTTransform> t;
    t.push_back(translation(1.5, -2, 0.25));
    t.push_back(similarity(0.3, -1.1, 2.0, 1.7, {1, 2, -3}));
    // One negative scale mirrors space. Orientation reverses, so normals and vertex orders that
    // were right before may now point the other way.
    t.push_back(ZTTransform(ZTRotationMatrix({0.2, 0.4, -0.6}, {-1.3, 1.3, 1.3}), {0, 1, 0}));
    // Unequal scales without a rotation make a round cross-section elliptical, so a cylinder can
    // no longer be described by a single radius.
    t.push_back(ZTTransform(ZTRotationMatrix({0, 0, 0}, {2, 0.5, -1}), {3, 0, -1}));
    // Taken from a matrix rather than from angles and scales, so the map may shear and right
    // angles need not survive.
    t.push_back(ZTTransform::fromKvGeMatrix3d(random.affine()));
    return t;
}

// Moving a filter by T moves its region: T·p answers what p answered.
TEST_P(EveryShape, TransformedFilterAnswersForTheMovedPoint) {
    for (const ZTTransform& t : moves()) {
        const Filter before = GetParam().make();
        const Filter after = before->clone();
        ASSERT_TRUE(after);
        // transformBy changes the filter in place and returns a reference to that same object, not
        // a copy.
        EXPECT_EQ(&after->transformBy(t), after.get());
        kvtest::RandomValues random(29);
        for (int i = 0; i < 2000; ++i) {
            const KvGePoint3d p = random.point(10.0);
            // The untouched original answers for p and the moved copy for t * p. The full results
            // are compared, so a change from Inside to Intersection would be noticed too.
            ASSERT_EQ(after->checkPoint(t * v3(p)), before->checkPoint(v3(p)))
                << p.x << ", " << p.y << ", " << p.z;
        }
        expectBoxAnswersHold(after, random, 300, false);
    }
}

// The batch test answers what the point test answers, point for point, also
// for a moved filter and one flattened to nothing.
TEST_P(EveryShape, PointsTestedTogetherAnswerAsOneByOne) {
    std::vector<Filter> filters{GetParam().make(), GetParam().make(), GetParam().make()};
    // The last move is the affine one, the most general in the list.
    filters[1]->transformBy(moves().back());
    ZTRotationMatrix flat;
    flat(2, 2) = 0.0;
    filters[2]->transformBy(ZTTransform(flat, {}));
    kvtest::RandomValues random(31);
    constexpr std::uint32_t n = 700;  // more than one chunk of a multiple filter
    std::vector<double> x(n), y(n), z(n);
    for (std::uint32_t k = 0; k < n; ++k) {
        const KvGePoint3d p = random.point(10.0);
        x[k] = p.x;
        y[k] = p.y;
        z[k] = p.z;
    }
    for (const Filter& f : filters) {
        // Filled with a value that the point tests are not expected to give, so an entry that
        // checkPoints leaves unwritten shows up as a mismatch.
        std::vector<Result> results(n, Result::Intersection);
        f->checkPoints(n, x.data(), y.data(), z.data(), results.data());
        for (std::uint32_t k = 0; k < n; ++k) {
            ASSERT_EQ(results[k], f->checkPoint({x[k], y[k], z[k]})) << k;
        }
    }
}

TEST_P(EveryShape, InverseIsTheComplementAndInvertsBack) {
    const Filter f = GetParam().make();
    const Filter inverse = f->getInverse();
    const Filter back = inverse->getInverse();
    ASSERT_TRUE(inverse && back);
    // An inverse inverts back to a copy of what it inverts.
    if (f->getType() != FilterType::Inverse) {
        EXPECT_EQ(inverse->getType(), FilterType::Inverse);
        EXPECT_EQ(back->getType(), f->getType());
    }
    kvtest::RandomValues random(31);
    for (int i = 0; i < 1000; ++i) {
        const KvGePoint3d p = random.point(10.0);
        // Exactly one of the two holds any given point, so a point on the boundary belongs to the
        // filter and not to its inverse.
        ASSERT_NE(inside(inverse, p), inside(f, p));
        ASSERT_EQ(inside(back, p), inside(f, p));
    }
    expectBoxAnswersHold(inverse, random, 1500);
}

// A copy moves on its own, and a flattening move leaves nothing inside.
TEST_P(EveryShape, ClonesAreIndependentAndFlatteningEmptiesTheRegion) {
    const Filter f = GetParam().make();
    const Filter copy = f->clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getType(), f->getType());
    // A scale of 0 along y flattens the region to no volume. The rule is that nothing is inside
    // then, not even points lying in the flattened plane.
    copy->transformBy(ZTTransform(ZTRotationMatrix({0, 0, 0}, {1, 0, 1}), {0, 0, 0}));
    kvtest::RandomValues random(37);
    for (int i = 0; i < 500; ++i) {
        const KvGePoint3d p = random.point(10.0);
        // The original is checked alongside, because a clone sharing its geometry would have
        // flattened it as well.
        ASSERT_EQ(inside(f, p), GetParam().contains(p));
        ASSERT_FALSE(inside(copy, p));
    }
    // An empty region allows a definite answer for any box, even one large enough to surround
    // where the region used to be.
    EXPECT_EQ(copy->checkBox(ZTBox({-100, -100, -100}, {100, 100, 100})), Result::Outside);
    const Filter complement = copy->getInverse();
    EXPECT_TRUE(inside(complement, {1, 2, 3})) << "the complement of nothing is everything";
}

// ------------------------------------------------------- single kinds

TEST(EngineFilters, TypesAndDefaults) {
    EXPECT_EQ(ZTPlaneSpatialFilter().getType(), FilterType::Plane);
    EXPECT_EQ(ZTMultiPlaneSpatialFilter().getType(), FilterType::MultiPlane);
    EXPECT_EQ(ZTBoxSpatialFilter().getType(), FilterType::Box);
    EXPECT_EQ(ZTCylinderSpatialFilter().getType(), FilterType::Circle);
    EXPECT_EQ(ZTPolygonSpatialFilter().getType(), FilterType::Polygon);
    EXPECT_EQ(ZTInverseFilter().getType(), FilterType::Inverse);
    EXPECT_EQ(ZTPlanarSlabSpatialFilter().getType(), FilterType::Planarslab);
    EXPECT_EQ(ZTMultiSpatialFilter().getType(), FilterType::Multiple);

    // The default plane keeps the side with positive z, which these two points tell apart.
    const ZTVector3T<double> up(0, 0, 1), down(0, 0, -1);
    EXPECT_EQ(ZTPlaneSpatialFilter().checkPoint(up), Result::Inside);
    EXPECT_EQ(ZTPlaneSpatialFilter().checkPoint(down), Result::Outside);
    EXPECT_EQ(ZTBoxSpatialFilter().checkPoint({0, 0, 0}), Result::Inside) << "the origin alone";
    EXPECT_EQ(ZTBoxSpatialFilter().checkPoint(up), Result::Outside);
    EXPECT_EQ(ZTPolygonSpatialFilter().checkPoint({0, 0, 0}), Result::Outside);
    EXPECT_EQ(ZTMultiPlaneSpatialFilter().checkPoint(up), Result::Inside) << "no plane excludes";
    EXPECT_EQ(ZTInverseFilter().checkPoint(up), Result::Inside) << "inverts nothing";
    // An intersection without children excludes nothing and a union without children includes
    // nothing. These are the neutral starting values of the two operations, and the box answers
    // below follow them.
    EXPECT_EQ(ZTMultiSpatialFilter().checkPoint(up), Result::Inside);
    EXPECT_EQ(ZTMultiSpatialFilter(FilterSetOperation::Union).checkPoint(up), Result::Outside);
    const ZTBox any({-1, -1, -1}, {1, 1, 1});
    EXPECT_EQ(ZTMultiSpatialFilter().checkBox(any), Result::Inside);
    EXPECT_EQ(ZTMultiSpatialFilter(FilterSetOperation::Union).checkBox(any), Result::Outside);

    const Filter everything = make<ZTInverseFilter>();
    // The inverse of an inverse that holds no filter has to be remembered as the empty region.
    // Returning another default inverse would again contain everything.
    const Filter nothing = everything->getInverse();
    EXPECT_FALSE(inside(nothing, {0, 0, 0}));
    EXPECT_TRUE(inside(nothing->getInverse(), {0, 0, 0}));
}

// The filter also offers its box as a block of a base and three edge vectors, which must follow
// each transform.
TEST(EngineFilters, BoxKeepsItsBlockInStep) {
    ZTBoxSpatialFilter f({4, 5, 6}, {1, 2, 3});
    KvGePoint3d lo, hi;
    f.getBox().getMinMaxPoints(lo, hi);
    EXPECT_EQ(lo, KvGePoint3d(1, 2, 3));
    EXPECT_EQ(hi, KvGePoint3d(4, 5, 6));
    EXPECT_TRUE(f.getBox().isBox());

    // Each x becomes 1 - 2x, so 1 goes to -1 and 4 to -7. The mirrored ends swap places, and the
    // minimum has to be picked anew.
    f.transformBy(ZTTransform(ZTRotationMatrix({0, 0, 0}, {-2, 1, 1}), {1, 0, 0}));
    f.getBox().getMinMaxPoints(lo, hi);
    EXPECT_EQ(lo, KvGePoint3d(-7, 2, 3)) << "an axis scale keeps it an axis box";
    EXPECT_EQ(hi, KvGePoint3d(-1, 5, 6));
    EXPECT_TRUE(f.getBox().isBox());

    const double quarter = 3.141592653589793 / 2.0;
    // A quarter turn takes (x, y) to (-y, x), so the base (-7, 2, 3) moves to (-2, -7, 3). The
    // first edge of length 6 now runs along y and the second of length 3 along negative x. The
    // body is still parallel to the axes, yet isBox is false since its edges no longer follow
    // their own axes.
    f.transformBy(similarity(0, 0, quarter, 1, {0, 0, 0}));
    KvGePoint3d base;
    KvGeVector3d d1, d2, d3;
    f.getBox().get(base, d1, d2, d3);
    EXPECT_FALSE(f.getBox().isBox());
    EXPECT_NEAR(base.x, -2, 1e-12);
    EXPECT_NEAR(base.y, -7, 1e-12);
    EXPECT_NEAR(d1.y, 6, 1e-12);
    EXPECT_NEAR(d2.x, -3, 1e-12);
    EXPECT_NEAR(d3.z, 3, 1e-12);
}

TEST(EngineFilters, SlabThicknessFollowsTheMove) {
    // 0 <= z <= 2, stretched threefold along z and turned about x.
    ZTPlanarSlabSpatialFilter f(KvGePlane(KvGePoint3d(0, 0, 1), KvGeVector3d(0, 0, 1)), 2.0);
    // The scale acts before the rotation, which gives 2 * 3 = 6. Turning first and stretching
    // afterwards would give another thickness, as the slab would then stand at an angle to z.
    f.transformBy(ZTTransform(ZTRotationMatrix({0.5, 0, 0}, {1, 1, 3}), {0, 0, 0}));
    EXPECT_NEAR(f.getThickness(), 6.0, 1e-12);

    ZTPlanarSlabSpatialFilter g(KvGePlane(), 2.0);
    g.transformBy(similarity(0, 0, 0, 4, {0, 0, 0}));
    EXPECT_NEAR(g.getThickness(), 8.0, 1e-12);
    // A thickness of 8 about the plane z = 0 reaches to 4 on each side, so 3.9 is just inside.
    // Before the move the limit was 1.
    EXPECT_EQ(g.checkPoint({0, 0, 3.9}), Result::Inside);
    EXPECT_EQ(ZTPlanarSlabSpatialFilter(KvGePlane(), -1.0).checkBox(ZTBox()), Result::Outside)
        << "a negative thickness holds nothing";
}

// The scale of 2 doubles radius and height, and the origin goes from (1, 0, 0) to (2, 0, 0) and
// then up by the translation to (2, 0, 1).
TEST(EngineFilters, CylinderReportsItsMovedCylinder) {
    ZTCylinder c(2.0, {1, 0, 0}, {0, 0, 1});
    c.setHeight(3.0);
    ZTCylinderSpatialFilter f(c);
    f.transformBy(similarity(0, 0, 0, 2, {0, 0, 1}));
    EXPECT_NEAR(f.getCylinder().getRadius(), 4.0, 1e-14);
    EXPECT_NEAR(f.getCylinder().getHeight(), 6.0, 1e-14);
    EXPECT_EQ(f.getCylinder().getOrigin(), KvGePoint3d(2, 0, 1));
}

TEST(EngineFilters, PolygonMovesItsView) {
    ZTProjection projection;
    projection.setOrthographic(-1, 1, -1, 1, -1, 1);
    ZTPolygonSpatialFilter f(buffer(kLShape), ZTTransform(), projection);
    EXPECT_EQ(f.getPolygonVertices().getSize(), kLShape.size());
    EXPECT_EQ(f.getPolygonVertices()[3], kLShape[3]);
    f.transformBy(translation(10, 0, 0));
    // The filter moves by changing its view: the inverse of the move is applied to a point before
    // the old view is. A shift by 10 therefore appears as -10.
    EXPECT_EQ(f.getViewMatrix().getTranslation(), ZTVector3T<double>(-10, 0, 0));
    // Seen through the moved view this is (-0.5, 0.5), in the upright arm of the L, while 10.5 in
    // the next check becomes (0.5, 0.5).
    EXPECT_EQ(f.checkPoint({9.5, 0.5, 0}), Result::Inside);
    EXPECT_EQ(f.checkPoint({10.5, 0.5, 0}), Result::Outside) << "the notch of the L";

    // A self-crossing bow tie, read by the even-odd rule.
    ZTPolygonSpatialFilter bow(buffer({{-1, -1}, {1, 1}, {1, -1}, {-1, 1}}), ZTTransform(),
                               projection);
    // The two diagonals cross at the centre, leaving a left and a right triangle in which |y| is
    // below |x|. The gaps above and below the crossing are outside, although they lie within the
    // bounding square.
    EXPECT_EQ(bow.checkPoint({0.8, 0.1, 0}), Result::Inside);
    EXPECT_EQ(bow.checkPoint({0.1, 0.8, 0}), Result::Outside);
    EXPECT_EQ(bow.checkBox(ZTBox({0.6, -0.1, 0}, {0.9, 0.1, 0})), Result::Inside);
    EXPECT_EQ(bow.checkBox(ZTBox({-0.1, 0.6, 0}, {0.1, 0.9, 0})), Result::Outside);
}

// A corner behind the eye has no meaningful image, so a box reaching across that plane cannot be
// judged by projecting its corners, and the filter must fall back to Intersection.
TEST(EngineFilters, PolygonBoxAcrossTheEyePlaneIsUndecided) {
    ZTProjection projection;
    projection.setPerspective(45, 1, 1, 10);
    ZTPolygonSpatialFilter f(buffer({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}), ZTTransform(),
                             projection);
    // In front of the eye and behind it: the image is no longer one convex piece.
    EXPECT_EQ(f.checkBox(ZTBox({-0.1, -0.1, -5}, {0.1, 0.1, 5})), Result::Intersection);
    // Every corner lies beyond the depth range, yet the box passes through it.
    EXPECT_EQ(f.checkBox(ZTBox({-0.1, -0.1, -20}, {0.1, 0.1, 5})), Result::Intersection);
    // All of this box lies at depths 4 to 5, within the range 1 to 10. With a half angle of 45
    // degrees its image reaches at most 0.1 / 4 = 0.025 from the centre, well within the square.
    EXPECT_EQ(f.checkBox(ZTBox({-0.1, -0.1, -5}, {0.1, 0.1, -4})), Result::Inside);
    EXPECT_EQ(f.checkPoint({0, 0, 5}), Result::Outside) << "behind the eye";
}

TEST(EngineFilters, PolygonCopyFailureIsRaised) {
    // Built before the failures are switched on, so the allocation that fails is the constructor's
    // own copy of the vertices.
    const ZTBuffer<ZTVector2T<double>> vertices = buffer(kLShape);
    kvtest::FailAllocations fail(0);
    EXPECT_THROW(ZTPolygonSpatialFilter(vertices, ZTTransform(), ZTProjection()), std::bad_alloc);
}

// --------------------------------------------------------- multi-plane

TEST(EngineFilters, MultiPlaneListsItsPlanes) {
    ZTMultiPlaneSpatialFilter f;
    ZTBuffer<KvGePlane> planes;
    // The coefficients are normalised when the plane is built, so 2z - 4 becomes z - 2 and the
    // plane keeps z >= 2. Together with the downward plane at z = 5 the region is 2 <= z <= 5.
    planes.append(KvGePlane(0, 0, 2, -4));
    planes.append(KvGePlane(KvGePoint3d(0, 0, 5), KvGeVector3d(0, 0, -1)));
    f.addPlanes(planes);
    // Adding an empty list is permitted and changes nothing, as the count of 2 below confirms.
    f.addPlanes(ZTBuffer<KvGePlane>());
    ASSERT_EQ(f.getNumberOfPlanes(), 2u);
    double a, b, c, d;
    f.getPlanes()[0].getCoefficients(a, b, c, d);
    EXPECT_EQ(c, 1.0);
    EXPECT_EQ(d, -2.0);
    EXPECT_EQ(f.checkPoint({0, 0, 3}), Result::Inside);
    EXPECT_EQ(f.checkPoint({0, 0, 6}), Result::Outside);
    f.clearPlanes();
    EXPECT_EQ(f.getNumberOfPlanes(), 0u);
    EXPECT_EQ(f.checkPoint({0, 0, 6}), Result::Inside);
}

// Repeats the same addition with one more permitted allocation each time, so the failure strikes
// at each possible point in turn until the call succeeds.
TEST(EngineFilters, MultiPlaneLosesNoPlaneSilently) {
    ZTMultiPlaneSpatialFilter f;
    f.addPlane(KvGePlane(0, 0, 1, 0));
    ZTBuffer<KvGePlane> more;
    for (int i = 0; i < 5; ++i) more.append(KvGePlane(1, 0, 0, double(i)));
    for (long allowed = 0; allowed < 40; ++allowed) {
        bool raised = false;
        {
            // Confined to its own block so that allocation works normally again before the checks
            // below.
            kvtest::FailAllocations fail(allowed);
            try {
                f.addPlanes(more);
            } catch (const std::bad_alloc&) {
                raised = true;
            }
        }
        if (!raised) {
            // The plane added at the start and the five new ones. Had an earlier failed attempt
            // left planes behind, the total would be higher.
            EXPECT_EQ(f.getNumberOfPlanes(), 6u);
            return;
        }
        ASSERT_EQ(f.getNumberOfPlanes(), 1u) << "all or nothing, with " << allowed;
        EXPECT_EQ(f.checkPoint({100, 0, 1}), Result::Inside);
    }
    // Reached only if 40 tries were not enough. It keeps the test from passing without having seen
    // a successful addition.
    FAIL() << "never succeeded";
}

// ------------------------------------------------------------- multiple

TEST(EngineMultiFilter, SharedChildMovesOnceHoweverOftenItIsReached) {
    const Filter child =
        make<ZTBoxSpatialFilter>(ZTVector3T<double>(0, 0, 0), ZTVector3T<double>(1, 1, 1));
    auto* left = new ZTMultiSpatialFilter();
    auto* right = new ZTMultiSpatialFilter(FilterSetOperation::Union);
    // The shared pointers take ownership at once. The raw pointers are kept just to call
    // addFilter, which the base type does not offer.
    const Filter l(left), r(right);
    left->addFilter(child);
    left->addFilter(child);
    right->addFilter(child);
    ZTMultiSpatialFilter top;
    ASSERT_TRUE(top.addFilter(l));
    ASSERT_TRUE(top.addFilter(r));
    ASSERT_TRUE(top.addFilter(child));

    // The child is reached four times from here: twice through l, once through r and once
    // directly. Moved each time, it would end up at 40 instead of 10.
    top.transformBy(translation(10, 0, 0));
    EXPECT_EQ(child->checkPoint({10.5, 0.5, 0.5}), Result::Inside);
    EXPECT_EQ(child->checkPoint({20.5, 0.5, 0.5}), Result::Outside);
    EXPECT_EQ(top.checkPoint({10.5, 0.5, 0.5}), Result::Inside);

    // Moved through its own holder, the child moves in the multiple filter too.
    child->transformBy(translation(-10, 0, 0));
    EXPECT_EQ(top.checkPoint({0.5, 0.5, 0.5}), Result::Inside);
}

// A filter that contained itself, directly or further down, would make a point test call itself
// without end, so addFilter has to refuse any such cycle.
TEST(EngineMultiFilter, RefusesToContainItself) {
    auto* a = new ZTMultiSpatialFilter();
    auto* b = new ZTMultiSpatialFilter(FilterSetOperation::Union);
    const Filter fa(a), fb(b);
    EXPECT_FALSE(a->addFilter(fa));
    ASSERT_TRUE(a->addFilter(fb));
    // Here a already holds b, so adding a to b would close the loop.
    EXPECT_FALSE(b->addFilter(fa)) << "through a child";
    const Filter wrapped = make<ZTInverseFilter>(fa);
    EXPECT_FALSE(b->addFilter(wrapped)) << "through an inverse sharing it";
    EXPECT_FALSE(b->addFilter(Filter()));
    // The refused calls must leave no trace: a has the one child it accepted and b has none.
    EXPECT_EQ(a->getFilters().getSize(), 1u);
    EXPECT_EQ(b->getFilters().getSize(), 0u);
    // The clone brings its own copies of the children, so no path leads from it back to b.
    ASSERT_TRUE(b->addFilter(fa->clone())) << "a copy is another filter";
}

// A clone is deep. Moving it must not move the child still shared between the original filter and
// the test, which is the opposite of what adding a filter does.
TEST(EngineMultiFilter, ClonesCopyTheChildren) {
    const Filter child =
        make<ZTBoxSpatialFilter>(ZTVector3T<double>(0, 0, 0), ZTVector3T<double>(1, 1, 1));
    ZTMultiSpatialFilter f;
    f.addFilter(child);
    const Filter copy = f.clone();
    copy->transformBy(translation(5, 0, 0));
    EXPECT_EQ(child->checkPoint({0.5, 0.5, 0.5}), Result::Inside);
    EXPECT_EQ(copy->checkPoint({5.5, 0.5, 0.5}), Result::Inside);
    EXPECT_EQ(f.checkPoint({5.5, 0.5, 0.5}), Result::Outside);
}

}  // namespace
