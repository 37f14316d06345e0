// The field formats of the kernel's entity kinds. Each reader reads a whole
// group of fields into locals, checks them as the entity's setters need, and
// only then applies them; each writer takes the fields through the handle's
// accessors and refuses, before writing anything, what a reader would.
#include <memory>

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
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/io/KvGeFieldGroup.h"
#include "kernel/io/KvGeFieldStream.h"
#include "kernel/io/KvGeFileIOX.h"
#include "kernel/io/KvGeFilerChecks.h"
#include "kernel/io/KvGeNestedEntity.h"
#include "kernel/splines/polyline/KvGeAugPolyline3d.h"
#include "kernel/splines/polyline/KvGePolyline2d.h"
#include "kernel/splines/polyline/KvGePolyline3d.h"

namespace {

using Checks = KvGeFilerChecks;

// The fields of one kind read and applied as one group (KvGeFieldGroup).
template <class Handle>
struct Group;

// An axis the checks passed, of unit length: arc setters form products of
// their axes before they normalise them, which overflow or vanish for axes
// far from unit length.
KvGeVector2d unit(const KvGeVector2d& v) { return (1.0 / v.length()) * v; }
// The division needs a length above zero, so unit() may run only on axes that valid() has passed;
// (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
KvGeVector3d unit(const KvGeVector3d& v) { return v / v.length(); }

using KvGeFieldGroup::assignMade;

// ------------------------------------------------------------ positions

template <class Point, class Handle>
struct PositionGroup {
    Point point;
    // std::tie yields references to the members, so one field list can be filled by a reader and
    // read by a writer. Its order is the order of the record: moving an entry changes the format.
    auto fields() { return std::tie(point); }
    bool valid() const { return Checks::isFinite(point); }
    void gather(const Handle& h) { point = h.point(); }
    // Nothing here can come out incomplete, so the result is plainly true; the groups that build a
    // new entity return the outcome of assignMade instead.
    bool apply(Handle& h) const {
        h.set(point);
        return true;
    }
};

// The specialization adds nothing: it only ties the kind to the shared group, so that Group<Kind>
// finds it.
template <>
struct Group<KvGePosition2d> : PositionGroup<KvGePoint2d, KvGePosition2d> {};
template <>
struct Group<KvGePosition3d> : PositionGroup<KvGePoint3d, KvGePosition3d> {};

// ----------------------------------------------------------------- planes

template <class Handle>
struct PlaneGroup {
    bool reversed = false;
    KvGePoint3d origin;
    KvGeVector3d uAxis;
    KvGeVector3d vAxis;
    // The surface header leads.
    auto fields() { return std::tie(reversed, origin, uAxis, vAxis); }
    // The axes have to span a plane but are not asked to be perpendicular, as an arc's axes are,
    // and apply passes them on with the lengths they were read with.
    bool valid() const { return Checks::isFinite(origin) && Checks::spanPlane(uAxis, vAxis); }
    void gather(const Handle& h) {
        reversed = h.isNormalReversed();
        h.get(origin, uAxis, vAxis);
    }
    // The flag is compared first because reverseNormal flips the state: a handle already reversed
    // that reads reversed = true is left alone, and one that reads false is flipped once.
    bool apply(Handle& h) const {
        // As from a default plane, whose normal is not reversed; the
        // implementation stays, and with it whatever is linked to it.
        if (h.isNormalReversed() != reversed) h.reverseNormal();
        // The axes go in after the flip, so the plane ends with the origin and axes that were
        // read.
        h.set(origin, uAxis, vAxis);
        return true;
    }
};

template <>
struct Group<KvGePlane> : PlaneGroup<KvGePlane> {};
// Both kinds of plane share one record layout; a field added to PlaneGroup changes the format of
// both.
template <>
struct Group<KvGeBoundedPlane> : PlaneGroup<KvGeBoundedPlane> {};

// ------------------------------------------------------------------- arcs

template <>
struct Group<KvGeCircArc2d> {
    KvGePoint2d center;
    KvGeVector2d refVec;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    // The 2-D record keeps the sense of travel as a flag, where the 3-D record has a normal.
    bool clockwise = false;
    auto fields() { return std::tie(center, refVec, radius, startAngle, endAngle, clockwise); }
    // The reference vector must pass as a direction here, because apply divides it by its length.
    // The two angles are checked as a pair, not one by one.
    bool valid() const {
        return Checks::allFinite(center, radius) && Checks::isDirection(refVec) &&
               Checks::areArcAngles(startAngle, endAngle);
    }
    void gather(const KvGeCircArc2d& h) {
        center = h.center();
        refVec = h.refVec();
        radius = h.radius();
        startAngle = h.startAngle();
        endAngle = h.endAngle();
        clockwise = h.isClockwise();
    }
    bool apply(KvGeCircArc2d& h) const {
        // The setter's argument order is not the record's: refVec is second in the stream but
        // fifth here. Radius and angles are all doubles, so a mix-up among them would still
        // compile.
        h.set(center, radius, startAngle, endAngle, unit(refVec), clockwise);
        return true;
    }
};

template <>
struct Group<KvGeCircArc3d> {
    KvGePoint3d center;
    KvGeVector3d normal;
    KvGeVector3d refVec;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    auto fields() { return std::tie(center, normal, refVec, radius, startAngle, endAngle); }
    // Normal and reference vector are tested together, since each may be fine alone and the pair
    // still not perpendicular. apply normalises both and so relies on this test.
    bool valid() const {
        return Checks::allFinite(center, radius) && Checks::arePerpendicular(normal, refVec) &&
               Checks::areArcAngles(startAngle, endAngle);
    }
    void gather(const KvGeCircArc3d& h) {
        center = h.center();
        normal = h.normal();
        refVec = h.refVec();
        radius = h.radius();
        startAngle = h.startAngle();
        endAngle = h.endAngle();
    }
    bool apply(KvGeCircArc3d& h) const {
        // Only the lengths of the axes are lost here: a normal read as (0, 0, 2) is set as (0, 0,
        // 1), while the radius comes from its own field.
        h.set(center, unit(normal), unit(refVec), radius, startAngle, endAngle);
        return true;
    }
};

// One layout serves the 2-D and 3-D ellipse. It has neither a clockwise flag nor a normal; the
// stored pair of axes is all that tells which way the arc runs.
template <class Point, class Vector, class Handle>
struct EllipseGroup {
    Point center;
    Vector majorAxis;
    Vector minorAxis;
    double majorRadius = 0.0;
    double minorRadius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    auto fields() {
        return std::tie(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
    }
    // Each angle is checked by itself here, unlike the circular arcs, whose two angles go through
    // one joint check.
    bool valid() const {
        return Checks::allFinite(center, majorRadius, minorRadius) &&
               Checks::arePerpendicular(majorAxis, minorAxis) && Checks::isAngle(startAngle) &&
               Checks::isAngle(endAngle);
    }
    void gather(const Handle& h) {
        center = h.center();
        majorAxis = h.majorAxis();
        minorAxis = h.minorAxis();
        majorRadius = h.majorRadius();
        minorRadius = h.minorRadius();
        startAngle = h.startAng();
        endAngle = h.endAng();
    }
    bool apply(Handle& h) const {
        // Both radii are fields of their own, so normalising the axes takes nothing from the
        // ellipse's size.
        h.set(center, unit(majorAxis), unit(minorAxis), majorRadius, minorRadius, startAngle, endAngle);
        return true;
    }

};

template <>
struct Group<KvGeEllipArc2d> : EllipseGroup<KvGePoint2d, KvGeVector2d, KvGeEllipArc2d> {};
template <>
struct Group<KvGeEllipArc3d> : EllipseGroup<KvGePoint3d, KvGeVector3d, KvGeEllipArc3d> {};

// ---------------------------------------------------------------- linear

// A line or ray: its point and the step to its point at parameter 1.
template <class Point, class Vector, class Handle>
struct LineGroup {
    Point point;
    // Not a unit direction: its length is the distance covered by one unit of parameter, so
    // normalising it would change the parametrisation.
    Vector vector;
    auto fields() { return std::tie(point, vector); }
    // The writer forms point + vector: that must be finite as well, and a
    // step that is no zero vector must not vanish in it beside the point
    // (it would come back as a point, no curve).
    bool valid() const {
        // With point 1e20 and vector 1 in a coordinate, the sum rounds back to 1e20 and end -
        // point is zero though the vector is not, so the record is refused. With 1e308 in both,
        // the sum overflows to infinity and fails the finite check. A vector that is zero itself
        // passes, as both sides of the comparison are then true.
        const Point end = point + vector;
        return Checks::allFinite(point, vector, end) && (end - point).isZeroLength() == vector.isZeroLength();
    }
    void gather(const Handle& h) {
        point = h.pointOnLine();
        // Taken as a difference of two points, not from a direction accessor: a line through (1,
        // 2) that reaches (4, 2) at parameter 1 gives the step (3, 0).
        vector = h.pointAtParameter(1.0) - point;
    }
    bool apply(Handle& h) const {
        h.set(point, vector);
        return true;
    }
};

template <>
struct Group<KvGeLine2d> : LineGroup<KvGePoint2d, KvGeVector2d, KvGeLine2d> {};
template <>
struct Group<KvGeLine3d> : LineGroup<KvGePoint3d, KvGeVector3d, KvGeLine3d> {};
template <>
struct Group<KvGeRay2d> : LineGroup<KvGePoint2d, KvGeVector2d, KvGeRay2d> {};
template <>
struct Group<KvGeRay3d> : LineGroup<KvGePoint3d, KvGeVector3d, KvGeRay3d> {};

template <class Point, class Vector, class Handle>
struct SegmentGroup : LineGroup<Point, Vector, Handle> {
    void gather(const Handle& h) {
        this->point = h.startPoint();
        // A segment from (1, 1) to (4, 5) is stored as point (1, 1) and vector (3, 4); the end
        // point is never a field, and the inherited check tests the sum that rebuilds it.
        this->vector = h.endPoint() - this->point;
    }
};

template <>
struct Group<KvGeLineSeg2d> : SegmentGroup<KvGePoint2d, KvGeVector2d, KvGeLineSeg2d> {};
template <>
struct Group<KvGeLineSeg3d> : SegmentGroup<KvGePoint3d, KvGeVector3d, KvGeLineSeg3d> {};

// ------------------------------------------------------------- polylines

template <class Points, class Handle>
struct PolylineGroup {
    Points points;
    auto fields() { return std::tie(points); }
    bool valid() const { return Checks::isFinite(points); }
    void gather(const Handle& h) {
        const int n = h.numPoints();
        points.setLogicalLength(n);
        // The loop stops at the array's own length, not at n, so an array that did not grow to n
        // is not written past its end.
        for (int i = 0; i < points.length(); ++i) points[i] = h.pointAt(i);
    }
    bool apply(Handle& h) const {
        // A new polyline is built from the points and accepted only with the same number of
        // vertices: five points read must be five points held, or apply returns false.
        const int n = points.length();
        return assignMade(h, Handle(points), [n](const Handle& made) { return made.numPoints() == n; });
    }
};

template <>
struct Group<KvGePolyline2d> : PolylineGroup<KvGePoint2dArray, KvGePolyline2d> {};
template <>
struct Group<KvGePolyline3d> : PolylineGroup<KvGePoint3dArray, KvGePolyline3d> {};

template <>
struct Group<KvGeAugPolyline3d> {
    KvGeKnotVector knots{kvGeKnotTolerance};
    KvGePoint3dArray points;
    KvGeVector3dArray vectors;
    auto fields() { return std::tie(knots, points, vectors); }
    // One knot and one first derivative per vertex, the knots in order.
    bool valid() const {
        // The lengths are compared before the contents. apply counts by points alone and indexes
        // vectors with the same i, so it depends on this equality.
        return knots.length() == points.length() && vectors.length() == points.length() &&
               Checks::isKnotSequence(knots) && Checks::allFinite(points, vectors);
    }
    void gather(const KvGeAugPolyline3d& h) {
        knots = h.knots();
        const int n = h.numPoints();
        points.setLogicalLength(n);
        vectors.setLogicalLength(n);
        // Two arrays are sized separately and either may come out shorter, so the loop is bounded
        // by both.
        for (int i = 0; i < points.length() && i < vectors.length(); ++i) {
            points[i] = h.pointAt(i);
            vectors[i] = h.vectorAt(i);
        }
    }
    bool apply(KvGeAugPolyline3d& h) const {
        return assignMade(h, KvGeAugPolyline3d(knots, points, vectors), [this](const KvGeAugPolyline3d& made) {
            const int n = points.length();
            // The counts are settled before the loop, so vectorAt is asked only for vertices the
            // new polyline has.
            if (made.numPoints() != n || made.knots().length() != n) return false;
            // Matching counts say nothing about the derivatives, so each one is compared with the
            // value read; one that differs makes apply return false.
            for (int i = 0; i < n; ++i)
                if (made.vectorAt(i) != vectors[i]) return false;
            return true;
        });
    }
};

// ----------------------------------------------------------- bound blocks

template <>
struct Group<KvGeBoundBlock2d> {
    bool isBox = false;
    KvGePoint2d base;
    KvGeVector2d dir1;
    KvGeVector2d dir2;
    auto fields() { return std::tie(isBox, base, dir1, dir2); }
    // Only finite numbers are asked for. The directions may be parallel or zero, so a flat block
    // is accepted, and isBox needs no check as both its values are valid.
    bool valid() const { return Checks::allFinite(base, dir1, dir2); }
    void gather(const KvGeBoundBlock2d& h) {
        isBox = h.isBox();
        h.get(base, dir1, dir2);
    }
    bool apply(KvGeBoundBlock2d& h) const {
        // set leaves a parallelepiped; the stored form is restored after it.
        h.set(base, dir1, dir2);
        h.setIsBox(isBox);
        return true;
    }
};

template <>
struct Group<KvGeBoundBlock3d> {
    bool isBox = false;
    KvGePoint3d base;
    KvGeVector3d dir1;
    KvGeVector3d dir2;
    KvGeVector3d dir3;
    auto fields() { return std::tie(isBox, base, dir1, dir2, dir3); }
    bool valid() const { return Checks::allFinite(base, dir1, dir2, dir3); }
    void gather(const KvGeBoundBlock3d& h) {
        isBox = h.isBox();
        h.get(base, dir1, dir2, dir3);
    }
    bool apply(KvGeBoundBlock3d& h) const {
        // The same order as in 2-D: the box flag goes in after set, which would otherwise undo it.
        h.set(base, dir1, dir2, dir3);
        h.setIsBox(isBox);
        return true;
    }
};

// --------------------------------------------------------- nested kinds

// Parameter, then the curve; the point is applied once both have arrived.
template <class Handle, class Entity>
Kvex::ErrorStatus readPointOnCurve(KvGeFiler* filer, Handle& point, const KvGeLibVersion& version) {
    // Tested before the first read, so a handle without an implementation costs nothing from the
    // stream. The writer reports the same state as invalid data instead.
    if (!point.impEntity()) return Kvex::kOutOfMemory;
    double param = 0.0;
    // The status is tested as a condition throughout, which relies on kOk converting to false.
    if (const Kvex::ErrorStatus status = KvGeFieldReader(filer, version)(param)) return status;
    if (!Checks::isFinite(param)) return Kvex::kInvalidData;
    // Owns the nested handle until handOver, so every early return below deletes it.
    std::unique_ptr<Entity> curve;
    if (const Kvex::ErrorStatus status = KvGeNestedEntity::read(filer, version, KvGeEntityRole::kCurve, curve))
        return status;
    point.setCurve(KvGeNestedEntity::asCurve(*curve));
    // A link that could not be made leaves the point on no curve.
    if (!point.curve()) return Kvex::kOutOfMemory;
    // Set only after the link is known to hold, so a failed link does not leave the new parameter
    // on the point.
    point.setParameter(param);
    // Comes last and only on success: from here on the handle is no longer this function's to
    // delete.
    KvGeNestedEntity::handOver(curve);
    return Kvex::kOk;
}

template <class Handle>
Kvex::ErrorStatus writePointOnCurve(KvGeFiler* filer, const Handle& point, const KvGeLibVersion& version) {
    if (!point.impEntity()) return Kvex::kInvalidData;
    const double param = point.parameter();
    const auto* curve = point.curve();
    // The last test before output: a point on no curve, or one with a parameter that is not
    // finite, is refused with nothing written.
    if (!curve || !Checks::isFinite(param)) return Kvex::kInvalidData;
    // Parameter first, then curve, since the reader takes them in that order.
    if (const Kvex::ErrorStatus status = KvGeFieldWriter(filer, version)(param)) return status;
    return KvGeNestedEntity::write(filer, version, *curve);
}

// Two nested curves, then the settings; applied with one set call.
template <class Handle, class Entity, class... Extra>
Kvex::ErrorStatus readIntersection(KvGeFiler* filer, Handle& intersection, const KvGeLibVersion& version,
                                   Extra&... extra) {
    // Extra holds the settings only some kinds have: nothing in 2-D, the plane normal in 3-D. The
    // pack stands between the second range and the tolerance, both in the stream and in the set
    // call.
    if (!intersection.impEntity()) return Kvex::kOutOfMemory;
    std::unique_ptr<Entity> curve1;
    std::unique_ptr<Entity> curve2;
    if (const Kvex::ErrorStatus status = KvGeNestedEntity::read(filer, version, KvGeEntityRole::kCurve, curve1))
        return status;
    if (const Kvex::ErrorStatus status = KvGeNestedEntity::read(filer, version, KvGeEntityRole::kCurve, curve2))
        return status;
    KvGeInterval range1(1e-12);
    KvGeInterval range2(1e-12);
    // An interval has an implementation of its own that may be absent; both are tested before the
    // stream is read into them.
    if (!range1.impInterval() || !range2.impInterval()) return Kvex::kOutOfMemory;
    KvGeTol tol;
    if (const Kvex::ErrorStatus status = KvGeFieldReader(filer, version)(range1, range2, extra..., tol))
        return status;
    // Everything is checked before set, so bad settings after two good curves leave the
    // intersection as it was and both nested handles are deleted.
    if (!Checks::isRange(range1) || !Checks::isRange(range2) || !Checks::isTolerance(tol) ||
        !Checks::allFinite(extra...))
        return Kvex::kInvalidData;
    intersection.set(KvGeNestedEntity::asCurve(*curve1), KvGeNestedEntity::asCurve(*curve2), range1, range2,
                     extra..., tol);
    // Both links must hold before either handle is handed over; if one is missing, this function
    // still owns both.
    if (!intersection.curve1() || !intersection.curve2()) return Kvex::kOutOfMemory;
    KvGeNestedEntity::handOver(curve1);
    KvGeNestedEntity::handOver(curve2);
    return Kvex::kOk;
}

template <class Handle, class... Extra>
Kvex::ErrorStatus writeIntersection(KvGeFiler* filer, const Handle& intersection,
                                    const KvGeLibVersion& version, const Extra&... extra) {
    if (!intersection.impEntity()) return Kvex::kInvalidData;
    const auto* curve1 = intersection.curve1();
    const auto* curve2 = intersection.curve2();
    KvGeInterval range1;
    KvGeInterval range2;
    // The scratch intervals failing is a lack of memory, not a fault of the entity, hence a
    // different status from the tests around it.
    if (!range1.impInterval() || !range2.impInterval()) return Kvex::kOutOfMemory;
    intersection.getRanges(range1, range2);
    const KvGeTol tol = intersection.tolerance();
    // The accessors have all been called by now, so every refusal comes before the first byte goes
    // out. After this point only a nested write or the filer can fail, and that may leave part of
    // the record written.
    if (!curve1 || !curve2 || !Checks::isRange(range1) || !Checks::isRange(range2) ||
        !Checks::isTolerance(tol) || !Checks::allFinite(extra...))
        return Kvex::kInvalidData;
    if (const Kvex::ErrorStatus status = KvGeNestedEntity::write(filer, version, *curve1)) return status;
    if (const Kvex::ErrorStatus status = KvGeNestedEntity::write(filer, version, *curve2)) return status;
    // Ranges, extra settings and tolerance go out as one group after the curves, in the order
    // readIntersection lists them.
    return KvGeFieldWriter(filer, version)(range1, range2, extra..., tol);
}

}  // namespace

// ------------------------------------------------------ the kinds' overloads

#define KVGE_GROUP_FIELDS(Kind)                                                                        \
    Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, Kind& entity,                            \
                                            const KvGeLibVersion& version) {                           \
        return KvGeFieldGroup::read<Group<Kind>>(filer, entity, version);                              \
    }                                                                                                  \
    Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const Kind& entity,                     \
                                             const KvGeLibVersion& version) {                          \
        return KvGeFieldGroup::write<Group<Kind>>(filer, entity, version);                             \
    }

// Each line defines the inFields and outFields pair of one kind through its Group. A new kind of
// this sort needs a Group specialization above, a line here and the two declarations in
// KvGeFileIOX; kinds that nest other entities have overloads written out below.
KVGE_GROUP_FIELDS(KvGePosition2d)
KVGE_GROUP_FIELDS(KvGePosition3d)
KVGE_GROUP_FIELDS(KvGePlane)
KVGE_GROUP_FIELDS(KvGeBoundedPlane)
KVGE_GROUP_FIELDS(KvGeCircArc2d)
KVGE_GROUP_FIELDS(KvGeCircArc3d)
KVGE_GROUP_FIELDS(KvGeEllipArc2d)
KVGE_GROUP_FIELDS(KvGeEllipArc3d)
KVGE_GROUP_FIELDS(KvGeLine2d)
KVGE_GROUP_FIELDS(KvGeLine3d)
KVGE_GROUP_FIELDS(KvGeLineSeg2d)
KVGE_GROUP_FIELDS(KvGeLineSeg3d)
KVGE_GROUP_FIELDS(KvGeRay2d)
KVGE_GROUP_FIELDS(KvGeRay3d)
KVGE_GROUP_FIELDS(KvGePolyline2d)
KVGE_GROUP_FIELDS(KvGePolyline3d)
KVGE_GROUP_FIELDS(KvGeAugPolyline3d)
KVGE_GROUP_FIELDS(KvGeBoundBlock2d)
KVGE_GROUP_FIELDS(KvGeBoundBlock3d)

#undef KVGE_GROUP_FIELDS

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGePointOnCurve2d& entity,
                                        const KvGeLibVersion& version) {
    // The second argument is the handle type the nested curve is read into. It appears in no
    // parameter, so it cannot be deduced and both types are spelled out; the writer needs neither.
    return readPointOnCurve<KvGePointOnCurve2d, KvGeEntity2d>(filer, entity, version);
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGePointOnCurve2d& entity,
                                         const KvGeLibVersion& version) {
    return writePointOnCurve(filer, entity, version);
}

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGePointOnCurve3d& entity,
                                        const KvGeLibVersion& version) {
    return readPointOnCurve<KvGePointOnCurve3d, KvGeEntity3d>(filer, entity, version);
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGePointOnCurve3d& entity,
                                         const KvGeLibVersion& version) {
    return writePointOnCurve(filer, entity, version);
}

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGePointOnSurface& entity,
                                        const KvGeLibVersion& version) {
    // The same steps as readPointOnCurve, with a 2-D parameter and the surface role for the nested
    // entity.
    if (!entity.impEntity()) return Kvex::kOutOfMemory;
    KvGePoint2d param;
    if (const Kvex::ErrorStatus status = KvGeFieldReader(filer, version)(param)) return status;
    // Both coordinates are checked before the surface is read, so a bad parameter ends the read
    // before a nested entity is made.
    if (!Checks::isFinite(param)) return Kvex::kInvalidData;
    std::unique_ptr<KvGeEntity3d> surface;
    if (const Kvex::ErrorStatus status =
            KvGeNestedEntity::read(filer, version, KvGeEntityRole::kSurface, surface))
        return status;
    entity.setSurface(KvGeNestedEntity::asSurface(*surface));
    // The link is tested while the smart pointer still owns the surface and before the parameter
    // changes.
    if (!entity.surface()) return Kvex::kOutOfMemory;
    entity.setParameter(param);
    KvGeNestedEntity::handOver(surface);
    return Kvex::kOk;
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGePointOnSurface& entity,
                                         const KvGeLibVersion& version) {
    if (!entity.impEntity()) return Kvex::kInvalidData;
    const KvGePoint2d param = entity.parameter();
    const KvGeSurface* surface = entity.surface();
    // A point on no surface is refused here, ahead of the parameter, which is the first field to
    // go out.
    if (!surface || !Checks::isFinite(param)) return Kvex::kInvalidData;
    if (const Kvex::ErrorStatus status = KvGeFieldWriter(filer, version)(param)) return status;
    return KvGeNestedEntity::write(filer, version, *surface);
}

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeCurveCurveInt2d& entity,
                                        const KvGeLibVersion& version) {
    // No extra settings in 2-D: the record is curve 1, curve 2, range 1, range 2, tolerance.
    return readIntersection<KvGeCurveCurveInt2d, KvGeEntity2d>(filer, entity, version);
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeCurveCurveInt2d& entity,
                                         const KvGeLibVersion& version) {
    return writeIntersection(filer, entity, version);
}

Kvex::ErrorStatus KvGeFileIOX::inFields(KvGeFiler* filer, KvGeCurveCurveInt3d& entity,
                                        const KvGeLibVersion& version) {
    // Filled from the stream as the one extra field, checked to be finite with the other settings,
    // then passed to set between the second range and the tolerance.
    KvGeVector3d planeNormal;
    return readIntersection<KvGeCurveCurveInt3d, KvGeEntity3d>(filer, entity, version, planeNormal);
}

Kvex::ErrorStatus KvGeFileIOX::outFields(KvGeFiler* filer, const KvGeCurveCurveInt3d& entity,
                                         const KvGeLibVersion& version) {
    // The normal is the one extra field here, so the record is curve 1, curve 2, range 1, range 2,
    // normal, tolerance, as the 3-D reader expects.
    return writeIntersection(filer, entity, version, entity.planeNormal());
}
