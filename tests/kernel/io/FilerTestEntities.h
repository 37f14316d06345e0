/*
 * Builds the geometric entities that the filer round-trip tests write and read back, and labels
 * each with a name for failure messages. Small builders make the shared points, knots and curves;
 * filerSamples3d() and filerSamples2d() combine them into lists that are made afresh on every call
 * and owned by the caller. Builders that return a raw pointer hand over ownership, so the result
 * has to go straight into a sample. Where an entity refers to other curves or surfaces, those are
 * stored in the same sample first and the entity is built on them afterwards. An entity with a
 * NURBS curve in its record, directly or nested, is marked gated, which keeps it out of the test
 * that compares streams across versions.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kernel/entities/arcs/KvGeCircArc2d.h"
#include "kernel/entities/arcs/KvGeCircArc3d.h"
#include "kernel/entities/arcs/KvGeEllipArc2d.h"
#include "kernel/entities/arcs/KvGeEllipArc3d.h"
#include "kernel/entities/bounds/KvGeBoundBlock2d.h"
#include "kernel/entities/bounds/KvGeBoundBlock3d.h"
#include "kernel/entities/intersect/KvGeCurveCurveInt2d.h"
#include "kernel/entities/intersect/KvGeCurveCurveInt3d.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/linear/KvGeLineSeg2d.h"
#include "kernel/entities/linear/KvGeLineSeg3d.h"
#include "kernel/entities/linear/KvGeRay2d.h"
#include "kernel/entities/linear/KvGeRay3d.h"
#include "kernel/entities/points/KvGePointOnCurve2d.h"
#include "kernel/entities/points/KvGePointOnCurve3d.h"
#include "kernel/entities/points/KvGePointOnSurface.h"
#include "kernel/entities/points/KvGePosition3d.h"
#include "kernel/entities/surface/KvGeBoundedPlane.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeVector2dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/composite/KvGeCompositeCurve2d.h"
#include "kernel/splines/composite/KvGeCompositeCurve3d.h"
#include "kernel/splines/nurbs/KvGeCubicSplineCurve2d.h"
#include "kernel/splines/nurbs/KvGeCubicSplineCurve3d.h"
#include "kernel/splines/nurbs/KvGeNurbCurve2d.h"
#include "kernel/splines/nurbs/KvGeNurbCurve3d.h"
#include "kernel/splines/offset/KvGeOffsetCurve2d.h"
#include "kernel/splines/offset/KvGeOffsetCurve3d.h"
#include "kernel/splines/polyline/KvGeAugPolyline3d.h"
#include "kernel/splines/polyline/KvGePolyline2d.h"
#include "kernel/splines/polyline/KvGePolyline3d.h"

namespace kvtest {

// One well-chosen entity of a kind, with the entities it refers to kept
// alive beside it. Coordinates are dyadic, so that the differences a writer
// forms (a line's step to parameter 1) are exact and a second write repeats
// the first bit for bit.
template <class Entity>
struct FilerSample {
    // The tests pass this to SCOPED_TRACE, so it is what tells a failing sample from the others.
    std::string name;
    // Declared before entity on purpose: members are destroyed in reverse order, so the entity
    // goes first and the curves or surfaces it was built on are still there while it does.
    std::vector<std::unique_ptr<Entity>> referenced;
    std::unique_ptr<Entity> entity;
    // Its stream holds fields under a version gate (a NURBS curve's).
    bool gated = false;
};

using FilerSample2d = FilerSample<KvGeEntity2d>;
using FilerSample3d = FilerSample<KvGeEntity3d>;

// Takes ownership of handle. Entity must be named by the caller, since it appears in no parameter,
// while Handle is deduced. That is why callers with nothing to store yet pass a null pointer cast
// to a concrete type: a bare nullptr would leave Handle undeduced.
template <class Entity, class Handle>
FilerSample<Entity> sample(std::string name, Handle* handle, bool gated = false) {
    FilerSample<Entity> s;
    s.name = std::move(name);
    // Converts from the concrete kind to the 2-D or 3-D base, through which the entity is later
    // deleted.
    s.entity.reset(handle);
    s.gated = gated;
    return s;
}

// Four points, with three different steps between them. They serve as control points, fit points
// and polyline vertices, so arrays that go with them, such as the derivatives below, need four
// entries too.
inline KvGePoint3dArray samplePoints3d() {
    KvGePoint3dArray points;
    points.append(KvGePoint3d(0.0, 0.0, 0.0));
    points.append(KvGePoint3d(1.0, 0.0, 0.5));
    points.append(KvGePoint3d(1.0, 2.0, 0.5));
    points.append(KvGePoint3d(3.0, 2.0, -1.0));
    return points;
}

// The plane counterpart of samplePoints3d(), also four points, but with its own coordinates and
// not a projection of the 3-D ones.
inline KvGePoint2dArray samplePoints2d() {
    KvGePoint2dArray points;
    points.append(KvGePoint2d(0.0, 0.0));
    points.append(KvGePoint2d(1.0, 0.5));
    points.append(KvGePoint2d(2.0, 0.5));
    points.append(KvGePoint2d(2.5, -1.0));
    return points;
}

// Appends the values in the order given, repeats included, because the clamped curves need their
// end knots four times. Whole-number literals in the braces are converted to double.
inline KvGeKnotVector sampleKnots(std::initializer_list<double> values) {
    KvGeKnotVector knots(1e-9);
    for (double k : values) knots.append(k);
    return knots;
}

// Open cubic over [0, 2] through samplePoints3d() and one more point.
inline KvGeNurbCurve3d* sampleNurbs3d() {
    // Five control points of degree 3 need 5 + 3 + 1 = 9 knots. The fourfold end knots make the
    // curve start at the first point and end at the last. The version gate test expects the knot
    // range 0 to 2 from this curve, so changing the knots means changing that test.
    KvGePoint3dArray points = samplePoints3d();
    points.append(KvGePoint3d(4.0, 0.5, 0.0));
    return new KvGeNurbCurve3d(3, sampleKnots({0, 0, 0, 0, 1, 2, 2, 2, 2}), points);
}

// Same degree and knots as sampleNurbs3d(). It is built from control points alone and so has no
// fit points; the version gate test counts on that when it expects an empty fit array in the
// stream.
inline KvGeNurbCurve2d* sampleNurbs2d() {
    KvGePoint2dArray points = samplePoints2d();
    points.append(KvGePoint2d(3.5, 0.0));
    return new KvGeNurbCurve2d(3, sampleKnots({0, 0, 0, 0, 1, 2, 2, 2, 2}), points);
}

// Periodic cubics through six points round a hexagon, given in the periodic
// input form (points, points + 1 knots).
inline KvGeNurbCurve3d* samplePeriodicNurbs3d() {
    // The six points are distinct and the first is not repeated at the end. Seven knots from 0 to
    // 6 give six unit spans, one per point, the closing one included; the final true asks for the
    // periodic form.
    KvGePoint3dArray points;
    const double xs[] = {2.0, 1.0, -1.0, -2.0, -1.0, 1.0};
    const double ys[] = {0.0, 2.0, 2.0, 0.0, -2.0, -2.0};
    for (int i = 0; i < 6; ++i) points.append(KvGePoint3d(xs[i], ys[i], 0.5));
    return new KvGeNurbCurve3d(3, sampleKnots({0, 1, 2, 3, 4, 5, 6}), points, true);
}

// The same hexagon as in 3-D without the constant z of 0.5, with the same knots and degree.
inline KvGeNurbCurve2d* samplePeriodicNurbs2d() {
    KvGePoint2dArray points;
    const double xs[] = {2.0, 1.0, -1.0, -2.0, -1.0, 1.0};
    const double ys[] = {0.0, 2.0, 2.0, 0.0, -2.0, -2.0};
    for (int i = 0; i < 6; ++i) points.append(KvGePoint2d(xs[i], ys[i]));
    return new KvGeNurbCurve2d(3, sampleKnots({0, 1, 2, 3, 4, 5, 6}), points, true);
}

// Cubics through fit points and end tangents, then given a weight: rational
// curves that keep their fit data.
inline KvGeNurbCurve3d* sampleRationalFitNurbs3d() {
    auto* curve = new KvGeNurbCurve3d(samplePoints3d(), KvGeVector3d(1.0, 0.0, 0.0), KvGeVector3d(0.0, 1.0, 0.0));
    // One weight that differs from the rest is enough to make the curve rational. It has to be set
    // after construction, because the fit constructor takes no weights.
    curve->setWeightAt(2, 0.5);
    return curve;
}

// A quadratic through fit points, a weight changed and its interval trimmed:
// the fit data no longer give back the curve, which must still read back as
// it is.
inline KvGeNurbCurve2d* sampleRationalFitNurbs2d() {
    // The order matters: the fit data define the curve, the tangents and the weight then alter it,
    // and the interval is read only once the curve is complete.
    auto* curve = new KvGeNurbCurve2d();
    curve->setFitData(2, samplePoints2d());
    // The start tangent is the zero vector and the end tangent is not, so the two differ in the
    // stream.
    curve->setFitTangents(KvGeVector2d(0.0, 0.0), KvGeVector2d(1.0, -1.0));
    curve->setWeightAt(1, 0.5);
    KvGeInterval range;
    curve->getInterval(range);
    // Trims unequal amounts from the ends: bounds a and b become a + 0.25 and b - 0.5. The version
    // gate test needs the trim, since it expects other bounds to come back when the stream carries
    // no 2-D interval.
    curve->setInterval(KvGeInterval(range.lowerBound() + 0.25, range.upperBound() - 0.5, 1e-12));
    return curve;
}

// A segment, an arc and a NURBS curve, joined end to end at (2, 0, 0) and
// (3, 1, 0), kept beside the composite that shares them.
template <class Sample>
KvGeCompositeCurve3d* sampleComposite3d(Sample& s) {
    // Adds the three pieces to s.referenced and returns the composite unowned, so the caller must
    // store it in the same sample as its pieces.
    auto* segment = new KvGeLineSeg3d(KvGePoint3d(0.0, 0.0, 0.0), KvGePoint3d(2.0, 0.0, 0.0));
    // From centre (2, 1, 0) with radius 1, the reference direction (0, -1, 0) puts angle 0 at (2,
    // 0, 0), where the segment ends. A quarter turn about +z leads to (3, 1, 0). The arc leaves
    // along +x, as the segment arrives, and ends heading along +y.
    auto* arc = new KvGeCircArc3d(KvGePoint3d(2.0, 1.0, 0.0), KvGeVector3d(0.0, 0.0, 1.0),
                                  KvGeVector3d(0.0, -1.0, 0.0), 1.0, 0.0, 1.5707963267948966);
    // Four control points of degree 3 take 4 + 3 + 1 = 8 knots. Clamped ends start the curve
    // exactly at (3, 1, 0), and the first leg points along +y, so the joint with the arc is smooth
    // as well.
    KvGePoint3dArray points;
    points.append(KvGePoint3d(3.0, 1.0, 0.0));
    points.append(KvGePoint3d(3.0, 2.0, 0.0));
    points.append(KvGePoint3d(4.0, 2.5, 0.0));
    points.append(KvGePoint3d(5.0, 2.0, 0.0));
    auto* nurbs = new KvGeNurbCurve3d(3, sampleKnots({0, 0, 0, 0, 1, 1, 1, 1}), points);
    KvGePointerArray curves;
    // The list type is spelled out because the three pointers have different types, from which a
    // plain braced list could not deduce one. Array order is the order along the composite, so
    // each piece must start where the one before it ends.
    for (KvGeCurve3d* c : std::initializer_list<KvGeCurve3d*>{segment, arc, nurbs}) {
        curves.append(c);
        s.referenced.emplace_back(c);
    }
    return new KvGeCompositeCurve3d(curves);
}

// The same chain in the plane, joined at (2, 0) and (3, 1), with the same ownership rule: pieces
// go into s, the composite is returned for the caller to store.
template <class Sample>
KvGeCompositeCurve2d* sampleComposite2d(Sample& s) {
    auto* segment = new KvGeLineSeg2d(KvGePoint2d(0.0, 0.0), KvGePoint2d(2.0, 0.0));
    // The 2-D arc takes its radius and angles before the reference direction. The last argument is
    // false for counter-clockwise, which carries the arc from (2, 0) to (3, 1); true would turn it
    // the other way and break the joint.
    auto* arc = new KvGeCircArc2d(KvGePoint2d(2.0, 1.0), 1.0, 0.0, 1.5707963267948966, KvGeVector2d(0.0, -1.0), false);
    KvGePoint2dArray points;
    points.append(KvGePoint2d(3.0, 1.0));
    points.append(KvGePoint2d(3.0, 2.0));
    points.append(KvGePoint2d(4.0, 2.5));
    points.append(KvGePoint2d(5.0, 2.0));
    auto* nurbs = new KvGeNurbCurve2d(3, sampleKnots({0, 0, 0, 0, 1, 1, 1, 1}), points);
    KvGePointerArray curves;
    for (KvGeCurve2d* c : std::initializer_list<KvGeCurve2d*>{segment, arc, nurbs}) {
        curves.append(c);
        s.referenced.emplace_back(c);
    }
    return new KvGeCompositeCurve2d(curves);
}

// Each call builds new entities, so a test may change or consume its list without touching
// another's. A new kind is covered by the round-trip tests once it is added here; set gated if its
// record holds a NURBS curve.
inline std::vector<FilerSample3d> filerSamples3d() {
    std::vector<FilerSample3d> all;
    all.push_back(sample<KvGeEntity3d>("position", new KvGePosition3d(1.5, -2.0, 3.25)));
    {
        // Starts with an empty sample so that the segment has an owner before the point is built
        // on it. The other samples that refer to curves or surfaces follow the same pattern.
        auto s = sample<KvGeEntity3d>("point on segment", static_cast<KvGePointOnCurve3d*>(nullptr));
        auto* segment = new KvGeLineSeg3d(KvGePoint3d(1.0, 2.0, 3.0), KvGePoint3d(3.0, 6.0, 4.0));
        s.referenced.emplace_back(segment);
        s.entity.reset(new KvGePointOnCurve3d(*segment, 0.375));
        // A sample holds unique_ptrs and can only be moved. The move leaves the heap objects where
        // they are, so an entity that refers to its curve by address still finds it.
        all.push_back(std::move(s));
    }
    {
        auto s = sample<KvGeEntity3d>("point on arc", static_cast<KvGePointOnCurve3d*>(nullptr));
        auto* arc = new KvGeCircArc3d(KvGePoint3d(0.0, 0.0, 1.0), KvGeVector3d(0.0, 0.0, 1.0),
                                      KvGeVector3d(1.0, 0.0, 0.0), 2.0, 0.5, 2.5);
        s.referenced.emplace_back(arc);
        // Parameter 1.25 lies inside the arc's range of 0.5 to 2.5.
        s.entity.reset(new KvGePointOnCurve3d(*arc, 1.25));
        all.push_back(std::move(s));
    }
    {
        auto s = sample<KvGeEntity3d>("point on plane", static_cast<KvGePointOnSurface*>(nullptr));
        auto* plane = new KvGePlane(KvGePoint3d(1.0, 2.0, 3.0), KvGeVector3d(1.0, 0.0, 0.0),
                                    KvGeVector3d(0.0, 0.5, 0.5));
        s.referenced.emplace_back(plane);
        // The two parameters differ in size and sign, so reading them in the wrong order would
        // give another point.
        s.entity.reset(new KvGePointOnSurface(*plane, KvGePoint2d(0.25, -0.5)));
        all.push_back(std::move(s));
    }
    all.push_back(sample<KvGeEntity3d>(
        "bounded plane", new KvGeBoundedPlane(KvGePoint3d(1.0, 2.0, 3.0), KvGeVector3d(2.0, 0.0, 0.0),
                                              KvGeVector3d(0.0, 3.0, 0.0))));
    {
        auto* plane = new KvGePlane(KvGePoint3d(0.5, 0.0, -1.0), KvGeVector3d(0.0, 1.0, 0.0),
                                    KvGeVector3d(0.0, 0.0, 2.0));
        // Reversed before it is stored, so the plane that is read back must match a state reached
        // by a later call and not only by the constructor.
        plane->reverseNormal();
        all.push_back(sample<KvGeEntity3d>("plane, normal reversed", plane));
    }
    // Radius 2.5 and angles 0.25 and 2.0 are all different, so exchanged fields cannot go
    // unnoticed.
    all.push_back(sample<KvGeEntity3d>(
        "circular arc", new KvGeCircArc3d(KvGePoint3d(1.0, 2.0, 3.0), KvGeVector3d(0.0, 0.0, 1.0),
                                          KvGeVector3d(1.0, 0.0, 0.0), 2.5, 0.25, 2.0)));
    all.push_back(sample<KvGeEntity3d>(
        "elliptical arc", new KvGeEllipArc3d(KvGePoint3d(-1.0, 0.5, 2.0), KvGeVector3d(0.0, 1.0, 0.0),
                                             KvGeVector3d(0.0, 0.0, 1.0), 3.0, 1.5, 0.5, 4.0)));
    all.push_back(sample<KvGeEntity3d>(
        "line", new KvGeLine3d(KvGePoint3d(1.0, 2.0, 3.0), KvGeVector3d(0.5, 0.25, 0.125))));
    all.push_back(sample<KvGeEntity3d>(
        "segment", new KvGeLineSeg3d(KvGePoint3d(1.0, 2.0, 3.0), KvGePoint3d(4.0, 6.0, 8.0))));
    all.push_back(
        sample<KvGeEntity3d>("ray", new KvGeRay3d(KvGePoint3d(0.0, -1.0, 0.0), KvGeVector3d(1.0, 1.0, 0.0))));
    all.push_back(sample<KvGeEntity3d>("polyline", new KvGePolyline3d(samplePoints3d())));
    {
        // One derivative per point. The first three are the steps between neighbouring points, for
        // example (1, 2, 0.5) - (1, 0, 0.5) = (0, 2, 0); four points have only three steps, so the
        // last is repeated.
        KvGeVector3dArray derivs;
        derivs.append(KvGeVector3d(1.0, 0.0, 0.5));
        derivs.append(KvGeVector3d(0.0, 2.0, 0.0));
        derivs.append(KvGeVector3d(2.0, 0.0, -1.5));
        derivs.append(KvGeVector3d(2.0, 0.0, -1.5));
        all.push_back(
            sample<KvGeEntity3d>("augmented polyline", new KvGeAugPolyline3d(samplePoints3d(), derivs)));
    }
    {
        auto s = sample<KvGeEntity3d>("intersection", static_cast<KvGeCurveCurveInt3d*>(nullptr));
        // The line y = 0.5 meets the circle of radius 2 at x = ±1.936. Those are line parameters
        // of about 2.064 and 5.936 and arc angles of about 0.253 and 2.889, so both crossings fall
        // inside the ranges passed below.
        auto* line = new KvGeLine3d(KvGePoint3d(-4.0, 0.5, 0.0), KvGeVector3d(1.0, 0.0, 0.0));
        auto* arc = new KvGeCircArc3d(KvGePoint3d(0.0, 0.0, 0.0), KvGeVector3d(0.0, 0.0, 1.0),
                                      KvGeVector3d(1.0, 0.0, 0.0), 2.0, 0.0, 3.0);
        s.referenced.emplace_back(line);
        s.referenced.emplace_back(arc);
        // The two ranges have different upper bounds and the two tolerances differ as well, so a
        // mix-up between the curves' data or the tolerance's parts shows in the comparison.
        s.entity.reset(new KvGeCurveCurveInt3d(*line, *arc, KvGeInterval(0.0, 8.0, 1e-12),
                                               KvGeInterval(0.0, 3.0, 1e-12), KvGeVector3d(0.0, 0.0, 1.0),
                                               KvGeTol(1e-9, 1e-11)));
        all.push_back(std::move(s));
    }
    {
        // The box form is set from two corners. Together with the parallelepiped below it gives
        // BoundBlocksKeepTheirForm both answers of isBox() to check.
        auto* box = new KvGeBoundBlock3d();
        box->set(KvGePoint3d(-1.0, 0.0, 2.0), KvGePoint3d(3.0, 4.0, 5.0));
        all.push_back(sample<KvGeEntity3d>("bound block, box", box));
    }
    // The first two edges are perpendicular but stand at 45 degrees to the axes, so the block
    // cannot be described by two corners alone.
    all.push_back(sample<KvGeEntity3d>(
        "bound block, parallelepiped",
        new KvGeBoundBlock3d(KvGePoint3d(1.0, 1.0, 1.0), KvGeVector3d(1.0, 1.0, 0.0),
                             KvGeVector3d(-1.0, 1.0, 0.0), KvGeVector3d(0.0, 0.0, 2.0))));
    all.push_back(sample<KvGeEntity3d>("NURBS", sampleNurbs3d(), true));
    all.push_back(sample<KvGeEntity3d>("rational NURBS with fit data", sampleRationalFitNurbs3d(), true));
    all.push_back(sample<KvGeEntity3d>("periodic NURBS", samplePeriodicNurbs3d(), true));
    all.push_back(sample<KvGeEntity3d>(
        "cubic spline", new KvGeCubicSplineCurve3d(samplePoints3d(), KvGeVector3d(1.0, 0.0, 0.0),
                                                   KvGeVector3d(0.0, 2.0, 0.0))));
    all.push_back(sample<KvGeEntity3d>("cubic spline, natural ends", new KvGeCubicSplineCurve3d(samplePoints3d())));
    {
        KvGeVector3dArray derivs;
        // Gives (1, 0, 0), (1, 0.5, 0), (1, 1, 0) and (1, 1.5, 0), all different, so their order
        // counts. The knots 0, 1, 2, 4 below have an uneven last span and cannot be mistaken for
        // plain point indices.
        for (int i = 0; i < 4; ++i) derivs.append(KvGeVector3d(1.0, 0.5 * i, 0.0));
        all.push_back(sample<KvGeEntity3d>(
            "cubic spline, a derivative per point",
            new KvGeCubicSplineCurve3d(sampleKnots({0, 1, 2, 4}), samplePoints3d(), derivs)));
    }
    {
        // A closed square, whose parameters the curve measures again.
        KvGePoint3dArray square;
        // The first pair is written out to fix the element type; the braced ones after it are
        // converted to it. The fifth point repeats the first, which closes the square.
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {2.0, 0.0}, {2.0, 2.0}, {0.0, 2.0}, {0.0, 0.0}})
            square.append(KvGePoint3d(x, y, 1.0));
        all.push_back(sample<KvGeEntity3d>(
            "cubic spline, periodic",
            new KvGeCubicSplineCurve3d(sampleKnots({0, 1, 2, 3, 4}), square, KvGeVector3dArray(), true)));
    }
    {
        // Gated because one of its pieces is a NURBS curve, whose gated fields are nested in the
        // composite's record.
        auto s = sample<KvGeEntity3d>("composite", static_cast<KvGeCompositeCurve3d*>(nullptr), true);
        s.entity.reset(sampleComposite3d(s));
        all.push_back(std::move(s));
    }
    {
        auto s = sample<KvGeEntity3d>("offset of a composite", static_cast<KvGeOffsetCurve3d*>(nullptr), true);
        auto* composite = sampleComposite3d(s);
        // The pieces are already in referenced from the call above; the composite joins them,
        // since here it is the curve referred to and the offset is the entity.
        s.referenced.emplace_back(composite);
        s.entity.reset(new KvGeOffsetCurve3d(*composite, KvGeVector3d(0.0, 0.0, 1.0), 0.5));
        all.push_back(std::move(s));
    }
    {
        auto s = sample<KvGeEntity3d>("offset, moved and reversed", static_cast<KvGeOffsetCurve3d*>(nullptr));
        auto* arc = new KvGeCircArc3d(KvGePoint3d(0.0, 0.0, 0.0), KvGeVector3d(0.0, 0.0, 1.0),
                                      KvGeVector3d(1.0, 0.0, 0.0), 2.0, 0.0, 3.0);
        s.referenced.emplace_back(arc);
        // A negative distance, then a move and a reversal, in that order. The arc itself is left
        // alone, so the record of the offset has to account for both changes. No NURBS curve is
        // involved, hence no gated flag.
        auto* offset = new KvGeOffsetCurve3d(*arc, KvGeVector3d(0.0, 0.0, 1.0), -0.25);
        offset->transformBy(KvGeMatrix3d::translation(KvGeVector3d(1.0, 2.0, 0.0)));
        offset->reverseParameter();
        s.entity.reset(offset);
        all.push_back(std::move(s));
    }
    return all;
}

inline std::vector<FilerSample2d> filerSamples2d() {
    std::vector<FilerSample2d> all;
    all.push_back(sample<KvGeEntity2d>("position", new KvGePosition2d(1.5, -2.0)));
    {
        auto s = sample<KvGeEntity2d>("point on line", static_cast<KvGePointOnCurve2d*>(nullptr));
        auto* line = new KvGeLine2d(KvGePoint2d(1.0, 2.0), KvGeVector2d(0.5, -0.25));
        s.referenced.emplace_back(line);
        // With the line's point (1, 2) and step (0.5, -0.25), parameter 0.75 gives (1.375,
        // 1.8125).
        s.entity.reset(new KvGePointOnCurve2d(*line, 0.75));
        all.push_back(std::move(s));
    }
    // Together with the next sample this covers both values of the direction flag.
    // FieldsComeInTheirOrder writes an arc with these same numbers.
    all.push_back(sample<KvGeEntity2d>(
        "circular arc, clockwise",
        new KvGeCircArc2d(KvGePoint2d(1.0, -1.0), 2.5, 0.5, 2.0, KvGeVector2d(0.0, 1.0), true)));
    all.push_back(sample<KvGeEntity2d>(
        "circular arc", new KvGeCircArc2d(KvGePoint2d(0.0, 0.0), 1.0, 0.0, 1.0, KvGeVector2d(1.0, 0.0), false)));
    all.push_back(sample<KvGeEntity2d>(
        "elliptical arc", new KvGeEllipArc2d(KvGePoint2d(0.5, 0.5), KvGeVector2d(1.0, 0.0), KvGeVector2d(0.0, 1.0),
                                             2.0, 1.0, 0.25, 3.0)));
    all.push_back(sample<KvGeEntity2d>("line", new KvGeLine2d(KvGePoint2d(1.0, 2.0), KvGeVector2d(0.5, 0.25))));
    all.push_back(
        sample<KvGeEntity2d>("segment", new KvGeLineSeg2d(KvGePoint2d(1.0, 2.0), KvGePoint2d(4.0, 6.0))));
    all.push_back(sample<KvGeEntity2d>("ray", new KvGeRay2d(KvGePoint2d(0.0, -1.0), KvGeVector2d(1.0, 1.0))));
    all.push_back(sample<KvGeEntity2d>("polyline", new KvGePolyline2d(samplePoints2d())));
    {
        auto s = sample<KvGeEntity2d>("intersection", static_cast<KvGeCurveCurveInt2d*>(nullptr));
        auto* line = new KvGeLine2d(KvGePoint2d(-4.0, 0.5), KvGeVector2d(1.0, 0.0));
        auto* arc = new KvGeCircArc2d(KvGePoint2d(0.0, 0.0), 2.0, 0.0, 3.0, KvGeVector2d(1.0, 0.0), false);
        s.referenced.emplace_back(line);
        s.referenced.emplace_back(arc);
        // Unlike the 3-D intersection this one takes no plane normal; line, arc, ranges and
        // tolerances are otherwise the same.
        s.entity.reset(new KvGeCurveCurveInt2d(*line, *arc, KvGeInterval(0.0, 8.0, 1e-12),
                                               KvGeInterval(0.0, 3.0, 1e-12), KvGeTol(1e-9, 1e-11)));
        all.push_back(std::move(s));
    }
    {
        auto* box = new KvGeBoundBlock2d();
        box->set(KvGePoint2d(-1.0, 0.0), KvGePoint2d(3.0, 4.0));
        all.push_back(sample<KvGeEntity2d>("bound block, box", box));
    }
    all.push_back(sample<KvGeEntity2d>(
        "bound block, parallelogram",
        new KvGeBoundBlock2d(KvGePoint2d(1.0, 1.0), KvGeVector2d(1.0, 1.0), KvGeVector2d(-1.0, 1.0))));
    all.push_back(sample<KvGeEntity2d>("NURBS", sampleNurbs2d(), true));
    all.push_back(sample<KvGeEntity2d>("rational NURBS with fit data", sampleRationalFitNurbs2d(), true));
    all.push_back(sample<KvGeEntity2d>("periodic NURBS", samplePeriodicNurbs2d(), true));
    all.push_back(sample<KvGeEntity2d>(
        "cubic spline",
        new KvGeCubicSplineCurve2d(samplePoints2d(), KvGeVector2d(1.0, 0.0), KvGeVector2d(0.0, -1.0))));
    {
        // Periodic fit data that do not close: the curve closes them.
        KvGePoint2dArray triangle;
        // The last point (1, 2) is not the first one again, unlike the closed square among the 3-D
        // samples. There is one knot per point, and the derivative array is left empty.
        triangle.append(KvGePoint2d(0.0, 0.0));
        triangle.append(KvGePoint2d(2.0, 0.0));
        triangle.append(KvGePoint2d(1.0, 2.0));
        all.push_back(sample<KvGeEntity2d>(
            "cubic spline, periodic",
            new KvGeCubicSplineCurve2d(sampleKnots({0, 1, 2}), triangle, KvGeVector2dArray(), true)));
    }
    {
        auto s = sample<KvGeEntity2d>("composite", static_cast<KvGeCompositeCurve2d*>(nullptr), true);
        s.entity.reset(sampleComposite2d(s));
        all.push_back(std::move(s));
    }
    {
        auto s = sample<KvGeEntity2d>("offset of a composite, moved", static_cast<KvGeOffsetCurve2d*>(nullptr),
                                      true);
        auto* composite = sampleComposite2d(s);
        s.referenced.emplace_back(composite);
        auto* offset = new KvGeOffsetCurve2d(*composite, 0.5);
        // Moves the offset and not the composite kept in referenced, so the two no longer lie
        // where the distance of 0.5 alone would put them.
        offset->transformBy(KvGeMatrix2d::translation(KvGeVector2d(-1.0, 0.5)));
        s.entity.reset(offset);
        all.push_back(std::move(s));
    }
    return all;
}

}  // namespace kvtest
