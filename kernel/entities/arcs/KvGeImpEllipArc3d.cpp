/*
 * Keeps one elliptical or circular arc as a centre, two unit axes, two non-negative radii, a
 * parameter interval and an angle offset, and builds, edits, transforms, splits and evaluates it.
 * A point is found by adding the offset to the parameter and taking the cosine and sine of that
 * sum along the two axes. The offset lets transformBy and reverseParam pick new axes while the
 * interval stays as it is. Setters go through storeShape and storeInterval and notify after the
 * fields are written, so whoever is told sees a finished arc. Evaluation records instead read from
 * a cached copy, transformed and with its radii multiplied into its axes.
 */
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "kernel/entities/arcs/KvGeEllipEvalData.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/extension/KvGeExtensionEntries.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Whole turns taken at once when a value lies many turns away, so that no
// loop below runs for more than a few steps.
double turnsBetween(double from, double to) noexcept {
    // Rounding down stops short of the target by less than one turn, and the caller's loop takes
    // the last step and so decides which side of the bound the result lands on.
    return std::floor((to - from) / kTwoPi);
}

// value raised by whole turns until it is not below floor.
double raiseByTurns(double value, double floor) noexcept {
    // An infinite value would stay below the bound however many turns were added, so the loop
    // would never end; such input goes back unchanged.
    if (!std::isfinite(value) || !std::isfinite(floor)) return value;
    // For value -100 and floor 0, 15 turns are added at once, giving -5.752, and one pass of the
    // loop ends at 0.531. A value already at or above the floor is left alone, however far above
    // it lies.
    if (floor - value > 8.0 * kTwoPi) value += turnsBetween(value, floor) * kTwoPi;
    while (value < floor) value += kTwoPi;
    return value;
}

// Into [-pi, pi] by whole turns.
double intoHalfTurns(double a) noexcept {
    if (!std::isfinite(a)) return a;
    // The jump lands in [0, 2pi), so at most one step remains: 60 loses 9 turns to become 3.451,
    // which is above pi and ends at -2.832.
    if (std::fabs(a) > 8.0 * kTwoPi) a -= std::floor(a / kTwoPi) * kTwoPi;
    while (a > std::numbers::pi) a -= kTwoPi;
    while (a < -std::numbers::pi) a += kTwoPi;
    return a;
}

}  // namespace

// ------------------------------------------------------ angle reduction

double reduceAngle(double a) noexcept {
    if (!std::isfinite(a)) return a;
    // The added 0.1 matches the lower end of the target range, so that the jump lands within
    // [-0.1, 2pi - 0.1) up to rounding: 100 loses 15 turns and becomes 5.752. The loops then
    // settle values next to either bound.
    if (std::fabs(a) > 8.0 * kTwoPi) a -= std::floor((a + 0.1) / kTwoPi) * kTwoPi;
    while (a >= 6.183185307179587) a -= kTwoPi;
    while (a < -0.1) a += kTwoPi;
    return a;
}

bool wrapAngleIntoRange(double lo, double hi, double& t, double tol) noexcept {
    if (!std::isfinite(t)) return false;
    t = raiseByTurns(t, lo - tol);
    // The jump stops less than one turn above the upper bound, leaving the loop to bring t just
    // under it.
    if (t - (hi + tol) > 8.0 * kTwoPi) t -= turnsBetween(hi + tol, t) * kTwoPi;
    while (t > hi + tol) t -= kTwoPi;
    return t >= lo - tol;
}

// Works on two candidates: a, which is t raised to the start or above, and d, which is a lowered
// to the end or below. If either falls inside the interval it is taken; otherwise the angle
// belongs to the gap and the distances to the two ends decide.
void KvGeImpEllipArc3d::wrapIntoInterval(double& t) const noexcept {
    if (!std::isfinite(t)) return;
    const double a = raiseByTurns(t, mStartParam);
    if (a <= mEndParam) {
        t = a;
        return;
    }
    // For the interval [0, 1] and t = 3, d is -3.283: it misses the start by 3.283 while a misses
    // the end by 2, so 3 stays. For t = 5, d is -1.283, nearer than the 4 by which a misses, so
    // -1.283 is returned.
    double d = a;
    if (d - mEndParam > 8.0 * kTwoPi) d -= turnsBetween(mEndParam, d) * kTwoPi;
    while (d > mEndParam) d -= kTwoPi;
    if (d >= mStartParam) {
        t = d;
        return;
    }
    // In the gap beyond the arc: just outside the nearer end, ties below the
    // start.
    t = mStartParam - d > a - mEndParam ? a : d;
}

void KvGeImpEllipArc3d::normaliseAngles() {
    // Asked before the parameters move, so that the answer concerns the arc as it was stored and
    // not a half-updated interval.
    const bool closed = isClosed(kvGeGlobalTol);
    mStartParam = raiseByTurns(mStartParam, 0.0);
    while (mStartParam > kTwoPi) mStartParam -= kTwoPi;
    if (closed) {
        // A closed arc is made to start at or just around zero or below it, so that its interval
        // covers parameter 0: a start of 1 becomes -5.283 and the end becomes 1.
        if (mStartParam > 0.01) mStartParam -= kTwoPi;
        mEndParam = mStartParam + kTwoPi;
        return;
    }
    mEndParam = raiseByTurns(mEndParam, 0.0);
    while (mEndParam > kTwoPi) mEndParam -= kTwoPi;
    // Reducing the two ends separately can swap their order, and moving the start down restores it
    // without changing the span. From [5, 7] the end becomes 0.717, then the start becomes -1.283,
    // and the span is still 2.
    if (mEndParam < mStartParam) mStartParam -= kTwoPi;
}

// ----------------------------------------------------------- construction

KvGeImpEllipArc3d::KvGeImpEllipArc3d() noexcept { setEntityType(KvGeEntityType::kEllipArc3d); }

KvGeImpEllipArc3d::KvGeImpEllipArc3d(const KvGeImpEllipArc3d& other) noexcept
    : KvGeImpCurve3d(other), mCenter(other.mCenter), mMajorAxis(other.mMajorAxis),
      mMinorAxis(other.mMinorAxis), mMinorRadius(other.mMinorRadius),
      mMajorRadius(other.mMajorRadius), mStartParam(other.mStartParam),
      mEndParam(other.mEndParam), mAngleOffset(other.mAngleOffset) {}

KvGeImpEllipArc3d::KvGeImpEllipArc3d(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                                     const KvGeVector3d& minorAxis, double majorRadius,
                                     double minorRadius) {
    setEntityType(KvGeEntityType::kEllipArc3d);
    set(center, majorAxis, minorAxis, majorRadius, minorRadius);
}

KvGeImpEllipArc3d::KvGeImpEllipArc3d(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                                     const KvGeVector3d& minorAxis, double majorRadius,
                                     double minorRadius, double startAngle, double endAngle) {
    setEntityType(KvGeEntityType::kEllipArc3d);
    set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
}

KvGeImpEllipArc3d::KvGeImpEllipArc3d(const KvGePoint3d& center, const KvGeVector3d& normal,
                                     double radius) {
    setEntityType(KvGeEntityType::kEllipArc3d);
    set(center, normal, radius);
}

// Unlike the copy constructor, this changes an object that others may already be watching, so it
// ends with a notification.
KvGeImpEllipArc3d& KvGeImpEllipArc3d::operator=(const KvGeImpEllipArc3d& other) {
    copyBase(other);
    mCenter = other.mCenter;
    mMajorAxis = other.mMajorAxis;
    mMinorAxis = other.mMinorAxis;
    mMinorRadius = other.mMinorRadius;
    mMajorRadius = other.mMajorRadius;
    mStartParam = other.mStartParam;
    mEndParam = other.mEndParam;
    mAngleOffset = other.mAngleOffset;
    notifyModified();
    return *this;
}

// ---------------------------------------------------------------- setters

void KvGeImpEllipArc3d::storeShape(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                                   const KvGeVector3d& minorAxis, double majorRadius,
                                   double minorRadius) {
    // Both radii are stored without sign and the sign moves into the axis below. With radius -2
    // along x the arc keeps radius 2 and axis -x, so the point at each angle is the one the signed
    // radius would give.
    mCenter = center;
    mMajorRadius = std::fabs(majorRadius);
    mMinorRadius = std::fabs(minorRadius);
    mMajorAxis = majorAxis.normal(kvGeGlobalTol);
    mMinorAxis = minorAxis.normal(kvGeGlobalTol);
    // A negative radius turns its axis round.
    if (majorRadius < 0.0) mMajorAxis.negate();
    if (minorRadius < 0.0) mMinorAxis.negate();
    // The interval and offset are reset here too, so an angle range has to be stored after the
    // shape, never before it.
    mStartParam = 0.0;
    mEndParam = kTwoPi;
    mAngleOffset = 0.0;
}

void KvGeImpEllipArc3d::storeInterval(double start, double end) noexcept {
    mStartParam = start;
    // Start 5 with end 1 is stored as [5, 7.283]. Equal ends stay equal and give an empty span,
    // not a full turn, and a span longer than one turn is not shortened.
    mEndParam = raiseByTurns(end, start);
}

KvGeImpEllipArc3d& KvGeImpEllipArc3d::set(const KvGePoint3d& center,
                                          const KvGeVector3d& majorAxis,
                                          const KvGeVector3d& minorAxis, double majorRadius,
                                          double minorRadius) {
    storeShape(center, majorAxis, minorAxis, majorRadius, minorRadius);
    notifyModified();
    return *this;
}

KvGeImpEllipArc3d& KvGeImpEllipArc3d::set(const KvGePoint3d& center,
                                          const KvGeVector3d& majorAxis,
                                          const KvGeVector3d& minorAxis, double majorRadius,
                                          double minorRadius, double startAngle,
                                          double endAngle) {
    storeShape(center, majorAxis, minorAxis, majorRadius, minorRadius);
    // The offset has just been set to 0, so angles and parameters coincide here and can be stored
    // directly.
    storeInterval(startAngle, endAngle);
    notifyModified();
    return *this;
}

KvGeImpEllipArc3d& KvGeImpEllipArc3d::set(const KvGePoint3d& center, const KvGeVector3d& normal,
                                          double radius) {
    const KvGeVector3d major = normal.perpendicularVector().normal(kvGeGlobalTol);
    // Taking normal x major in this order makes major x minor point along the given normal, so the
    // circle runs counter-clockwise about it. Swapping the operands would reverse the direction.
    const KvGeVector3d minor = normal.crossProduct(major).normal(kvGeGlobalTol);
    // The radius's sign has no axis to turn here.
    storeShape(center, major, minor, std::fabs(radius), std::fabs(radius));
    notifyModified();
    return *this;
}

KvGeImpEllipArc3d& KvGeImpEllipArc3d::setCenter(const KvGePoint3d& center) {
    mCenter = center;
    notifyModified();
    return *this;
}

KvGeImpEllipArc3d& KvGeImpEllipArc3d::setAxes(const KvGeVector3d& majorAxis,
                                              const KvGeVector3d& minorAxis) {
    // The interval and offset are kept, so the arc turns with its axes. Lengths are normalised but
    // the angle between the axes is not touched: the caller has to pass perpendicular ones.
    mMajorAxis = majorAxis.normal(kvGeGlobalTol);
    mMinorAxis = minorAxis.normal(kvGeGlobalTol);
    notifyModified();
    return *this;
}

KvGeImpEllipArc3d& KvGeImpEllipArc3d::setRadii(double majorRadius, double minorRadius) {
    mMajorRadius = std::fabs(majorRadius);
    mMinorRadius = std::fabs(minorRadius);
    // The sign applies to the axis as it stands now, so passing a negative radius twice turns the
    // axis back to where it began.
    if (majorRadius < 0.0) mMajorAxis.negate();
    if (minorRadius < 0.0) mMinorAxis.negate();
    notifyModified();
    return *this;
}

KvGeImpEllipArc3d& KvGeImpEllipArc3d::setAngles(double startAngle, double endAngle,
                                                bool notify) {
    // Callers give angles with the offset in them, while the fields hold parameters without it.
    // With an offset of 0.5, angles 1 and 2 are stored as [0.5, 1.5], and startAng() adds the
    // offset back to give 1.
    storeInterval(startAngle - mAngleOffset, endAngle - mAngleOffset);
    if (notify) notifyIntervalChanged();
    return *this;
}

// ---------------------------------------------------------------- queries

bool KvGeImpEllipArc3d::isCircular(const KvGeTol& tol) const noexcept {
    if (entityType() == KvGeEntityType::kCircArc2d || entityType() == KvGeEntityType::kCircArc3d)
        return true;
    // Both radii are laid off along the same axis, so the comparison becomes a distance between
    // two points and the tolerance's point test applies to the difference of the radii.
    return (mCenter + mMajorRadius * mMajorAxis)
        .isEqualTo(mCenter + mMinorRadius * mMajorAxis, tol);
}

KvGeImpPlanarEnt& KvGeImpEllipArc3d::getPlane(KvGeImpPlanarEnt& plane) const {
    return plane.set(mCenter, mMajorAxis, mMinorAxis, false);
}

// ------------------------------------------------------- entity interface

bool KvGeImpEllipArc3d::isKindOf(int code, bool asPublic) const {
    // A public question is answered from the arc's own public type, so a circle answers as a
    // circle; an internal one matches the class's single code whichever kind is stored.
    if (asPublic ? code == type(true) : code == KvGeEntityType::kEllipArc3d) return true;
    return KvGeImpCurve3d::isKindOf(code, asPublic);
}

int KvGeImpEllipArc3d::type(bool asPublic) const {
    return asPublic ? publicType() : KvGeEntityType::kEllipArc3d;
}

KvGeImpObject* KvGeImpEllipArc3d::copyNear(const void* neighbour) const {
    return new (KvGeImpEllipArc3d::allocTag(), neighbour) KvGeImpEllipArc3d(*this);
}

KvGeImpObject* KvGeImpEllipArc3d::copy() const { return new KvGeImpEllipArc3d(*this); }

bool KvGeImpEllipArc3d::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const {
    if (other.type(true) != type(true)) return false;
    // This has to precede the cast below, which is valid only for an object of this class.
    if (!other.isKindOf(KvGeEntityType::kEllipArc3d, false)) return false;
    const auto& that = static_cast<const KvGeImpEllipArc3d&>(other);
    // Comparing end points instead of parameters lets two arcs be equal although their axes,
    // offsets and intervals differ, as long as they trace the same geometry.
    if (!mCenter.isEqualTo(that.mCenter, tol) || !startPoint().isEqualTo(that.startPoint(), tol) ||
        !endPoint().isEqualTo(that.endPoint(), tol))
        return false;
    // A circle's axes may be turned freely in its plane with the offset making up for it, so only
    // the normal is left to compare.
    if (isCircular(tol)) return normal().isEqualTo(that.normal(), tol);
    const KvGeVector3d a = mMajorRadius * mMajorAxis;
    const KvGeVector3d b = mMinorRadius * mMinorAxis;
    const KvGeVector3d a2 = that.mMajorRadius * that.mMajorAxis;
    const KvGeVector3d b2 = that.mMinorRadius * that.mMinorAxis;
    // Turning both axes by half a turn leaves the ellipse and its normal alone. Turning just one
    // would reverse the normal, so mixed signs do not count as equal.
    return (a.isEqualTo(a2, tol) && b.isEqualTo(b2, tol)) ||
           (a.isEqualTo(-a2, tol) && b.isEqualTo(-b2, tol));
}

KvGeImpEntity3d& KvGeImpEllipArc3d::transformBy(const KvGeMatrix3d& xform) {
    mCenter.transformBy(xform);
    // The images of two conjugate semi-diameters are conjugate semi-diameters
    // of the image ellipse. Turning them by psi makes them its axes, and
    // taking psi off the angle offset keeps every parameter on the image of
    // its point.
    KvGeVector3d majorImage = mMajorAxis;
    KvGeVector3d minorImage = mMinorAxis;
    majorImage.transformBy(xform);
    minorImage.transformBy(xform);
    const KvGeVector3d a = mMajorRadius * majorImage;
    const KvGeVector3d b = mMinorRadius * minorImage;
    const double aa = a.dotProduct(a);
    const double bb = b.dotProduct(b);
    const double ab = a.dotProduct(b);
    double psi = 0.0;
    // Of a circle every pair of perpendicular diameters are axes: keep these.
    if (std::fabs(ab) > 1e-12 * (aa + bb) || std::fabs(aa - bb) > 1e-12 * (aa + bb)) {
        // For images a = (1, 0) and b = (1, 1), aa is 1, bb is 2 and ab is 1, so psi is first
        // 1.017 and, a quarter turn back, -0.554. The new semi-axes are (0.325, -0.526) and
        // (1.376, 0.851), perpendicular, with lengths 0.618 and 1.618; the major radius may thus
        // be the smaller.
        psi = 0.5 * std::atan2(2.0 * ab, aa - bb);
        // The axes a quarter turn apart are axes too: the pair nearest the
        // images of the old ones.
        if (psi > std::numbers::pi / 4.0)
            psi -= std::numbers::pi / 2.0;
        else if (psi < -std::numbers::pi / 4.0)
            psi += std::numbers::pi / 2.0;
    }
    const double c = std::cos(psi);
    const double s = std::sin(psi);
    const KvGeVector3d u = c * a + s * b;
    const KvGeVector3d v = c * b - s * a;
    mMajorRadius = u.length();
    mMinorRadius = v.length();
    // A collapsed semi-axis keeps the image of its old direction, so that
    // nothing divides by zero.
    mMajorAxis = mMajorRadius > 0.0 ? u / mMajorRadius : majorImage.normal(kvGeGlobalTol);
    mMinorAxis = mMinorRadius > 0.0 ? v / mMinorRadius : minorImage.normal(kvGeGlobalTol);
    // Dropping whole turns moves no point and stops the offset from growing over repeated
    // transformations.
    mAngleOffset = intoHalfTurns(mAngleOffset - psi);
    notifyTransformed(xform);
    return *this;
}

KvGeImpEntity3d& KvGeImpEllipArc3d::translateBy(const KvGeVector3d& v) {
    mCenter += v;
    notifyTransformed(KvGeMatrix3d::translation(v));
    return *this;
}

KvGeImpEntity3d& KvGeImpEllipArc3d::scaleBy(double factor, const KvGePoint3d& center) {
    mCenter = center + factor * (mCenter - center);
    // A negative factor keeps the radii positive by turning both axes round,
    // which maps every parameter to the same image point.
    mMajorRadius *= std::fabs(factor);
    mMinorRadius *= std::fabs(factor);
    // Turning both axes leaves their cross product, and so normal(), unchanged. A factor of 0
    // gives radii of 0 but keeps the axes at unit length.
    if (factor < 0.0) {
        mMajorAxis.negate();
        mMinorAxis.negate();
    }
    notifyTransformed(KvGeMatrix3d::scaling(factor, center));
    return *this;
}

bool KvGeImpEllipArc3d::isOn(const KvGePoint3d& p, const KvGeTol& tol) const {
    double t = 0.0;
    return isOnWithParam(p, t, tol);
}

void* KvGeImpEllipArc3d::createExternalObject() {
    // The entry's parameter is declared as a handle, but it is handed the
    // implementation, which the library only records as its source.
    const auto& self = *reinterpret_cast<const KvGeEntity3d*>(static_cast<const void*>(this));
    return kvGeExtCreateCurveForEllipArc(self, nullptr);
}

// ------------------------------------------------------------ conversions

void KvGeImpEllipArc3d::convertTo2d() {
    mCenter.z = 0.0;
    mMajorAxis.z = 0.0;
    mMinorAxis.z = 0.0;
    // The minus sign marks the 2-D form; pieceCode tests it to choose the codes of pieces made
    // from this arc.
    setEntityType(publicType() == KvGeEntityType::kCircArc3d ? -KvGeEntityType::kCircArc2d
                                                             : -KvGeEntityType::kEllipArc2d);
}

void KvGeImpEllipArc3d::convertTo3d() {
    setEntityType(publicType() == KvGeEntityType::kCircArc2d ? KvGeEntityType::kCircArc3d
                                                             : KvGeEntityType::kEllipArc3d);
}

// -------------------------------------------------------------- intervals

void KvGeImpEllipArc3d::getIntervalAndEndPoints(KvGeImpInterval& interval, KvGePoint3d& start,
                                                KvGePoint3d& end) const {
    start = startPoint();
    end = endPoint();
    getInterval(interval);
}

void KvGeImpEllipArc3d::getInterval(KvGeImpInterval& interval, bool widenBelow,
                                    bool widenAbove) const {
    // These are parameters, without the offset. Widening below wins if both flags are set: [1, 2]
    // becomes [-4.283, 2], while widening above alone gives [1, 7.283].
    if (widenBelow)
        interval.set(mEndParam - kTwoPi, mEndParam);
    else if (widenAbove)
        interval.set(mStartParam, mStartParam + kTwoPi);
    else
        interval.set(mStartParam, mEndParam);
}

void KvGeImpEllipArc3d::resetInterval() {
    mStartParam = 0.0;
    mEndParam = kTwoPi;
    notifyIntervalChanged();
}

void KvGeImpEllipArc3d::setInterval(const KvGeImpInterval& interval, bool notify) {
    // setAngles subtracts the offset again, so the bounds end up stored as the parameters they
    // are.
    setAngles(interval.lowerBound() + mAngleOffset, interval.upperBound() + mAngleOffset, notify);
}

void KvGeImpEllipArc3d::reverseParam() {
    mMajorAxis.negate();
    // With interval [0, 1] and offset 0 the new offset is 2.142. At t = 0 the cosine there is
    // -0.540 along the turned axis, which is 0.540 along the old one, and the sine is 0.841: the
    // old point at t = 1. Turning one axis also reverses the normal.
    mAngleOffset = intoHalfTurns(std::numbers::pi - mStartParam - mEndParam - mAngleOffset);
    notifyModified();
}

// ------------------------------------------------------------- predicates

bool KvGeImpEllipArc3d::isPlanar(KvGeImpPlanarEnt& plane, const KvGeTol&) const {
    getPlane(plane);
    return true;
}

bool KvGeImpEllipArc3d::isLinear(KvGeImpLinearEnt3d&, const KvGeTol&) const { return false; }

bool KvGeImpEllipArc3d::isPeriodic(double& period) const {
    period = kTwoPi;
    return isClosed(kvGeGlobalTol);
}

// ----------------------------------------------------------------- pieces

void KvGeImpEllipArc3d::split(double t, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const {
    first = second = nullptr;
    // Evaluated before t is wrapped, which is harmless because whole turns do not move the point.
    const KvGePoint3d p = evalPoint(t);
    // With the interval [0, 2], t = 7 becomes 0.717 and the pieces are [0, 0.717] and [0.717, 2].
    // Returning here or below leaves both outputs null.
    if (!wrapAngleIntoRange(mStartParam, mEndParam, t, 0.0)) return;
    if (p.isEqualTo(startPoint(), kvGeGlobalTol) || p.isEqualTo(endPoint(), kvGeGlobalTol)) return;
    // The smart pointers hold the copies until both exist, so a single successful copy is freed,
    // not leaked. Afterwards the caller owns both pieces.
    std::unique_ptr<KvGeImpEllipArc3d> head(static_cast<KvGeImpEllipArc3d*>(copy()));
    std::unique_ptr<KvGeImpEllipArc3d> tail(static_cast<KvGeImpEllipArc3d*>(copy()));
    // Both pieces or none.
    if (!head || !tail) return;
    head->mEndParam = t;
    tail->mStartParam = t;
    first = head.release();
    second = tail.release();
}

// ------------------------------------------------------------- evaluation

KvGePoint3d KvGeImpEllipArc3d::evalPoint(double t) const {
    // t is not held to the interval: a parameter beyond the ends gives a point on the full
    // ellipse.
    const double theta = reduceAngle(t + mAngleOffset);
    return mCenter + (std::cos(theta) * mMajorRadius) * mMajorAxis +
           (std::sin(theta) * mMinorRadius) * mMinorAxis;
}

KvGePoint3d KvGeImpEllipArc3d::evaluate(double t, int n, KvGeVector3dArray& derivatives) const {
    const double theta = reduceAngle(t + mAngleOffset);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const KvGePoint3d point =
        mCenter + (c * mMajorRadius) * mMajorAxis + (s * mMinorRadius) * mMinorAxis;
    derivatives.setLogicalLength(n);
    // Read back from the array, so that the writes below follow the length it really has and not
    // the one requested.
    const int written = derivatives.length();
    if (written > 0)
        derivatives[0] = (c * mMinorRadius) * mMinorAxis - (s * mMajorRadius) * mMajorAxis;
    // Measured from the centre the point is a sum of cosine and sine terms, so differentiating
    // twice negates it. With radii 2 and 1 at angle 0, the derivatives are 1 along the minor axis,
    // -2 along the major axis, then -1 along the minor axis.
    if (written > 1) derivatives[1] = mCenter - point;
    if (written > 2) derivatives[2] = -derivatives[0];
    return point;
}

void KvGeImpEllipArc3d::fillEvalRecord(int order, CurveEvalRecord& record, bool) const {
    // The arc as the record sees it: under the record's transform, with the
    // axes carrying their radii.
    const auto scaledCopy = [&record, this](KvGeImpEllipArc3d& out) {
        // The transformation has to come before the scaling, since transformBy multiplies the axes
        // by the radii itself. The copy keeps its radii as well, so calling evalPoint on it would
        // count them twice; fillFromShape uses just the axes.
        out = *this;
        if (const KvGeMatrix3d* xform = record.transform()) out.transformBy(*xform);
        out.mMajorAxis *= out.mMajorRadius;
        out.mMinorAxis *= out.mMinorRadius;
    };
    auto* data = static_cast<KvGeEllipEvalData*>(record.evaluatorData());
    // The copy is built once and reused by later calls on the same record, so it shows the arc and
    // the transform as they were at that moment. The cast relies on any data already present
    // having been put there by this class.
    if (!data) {
        data = new (KvGeEllipEvalData::allocTag(), this) KvGeEllipEvalData;
        if (data) {
            scaledCopy(data->arc);
            record.setEvaluatorData(data);
        }
    }
    if (data) {
        fillFromShape(order, record, data->arc, data);
        return;
    }
    // Without a cache the values are still right, only not kept.
    KvGeImpEllipArc3d local;
    scaledCopy(local);
    fillFromShape(order, record, local, nullptr);
}

void KvGeImpEllipArc3d::fillFromShape(int order, CurveEvalRecord& record,
                                      const KvGeImpEllipArc3d& shape,
                                      KvGeEllipEvalData* data) const {
    const KvGeVector3d& a = shape.mMajorAxis;
    const KvGeVector3d& b = shape.mMinorAxis;
    // The cosine and sine belong to the record's point only when that point
    // was set through this cache; a record whose values were copied from
    // another has a valid point but a cache that never saw its angle.
    double c = data ? data->cosine : 0.0;
    double s = data ? data->sine : 0.0;
    if (!record.isPointValid() || !data || (data->validMask & 1u) == 0) {
        // The offset comes from the shape, not from this arc, because transforming the copy may
        // have changed it.
        const double theta = reduceAngle(shape.mAngleOffset + record.parameter());
        c = std::cos(theta);
        s = std::sin(theta);
        if (data) {
            data->cosine = c;
            data->sine = s;
        }
        // A point the record already holds is left as it is; in that case only the cached cosine
        // and sine are brought up to date and marked usable.
        if (!record.isPointValid())
            record.setPoint(shape.mCenter + c * a + s * b);
        else if (data)
            data->validMask |= 1u;
    }
    // Each value is filled only if missing, and the order matters: the second derivative reads the
    // record's point and the third reads the first derivative, so both must be in place by then.
    if (order >= 1 && !record.isValid(1)) record.setDerivative(1, c * b - s * a);
    if (order > 1 && !record.isValid(2)) record.setDerivative(2, shape.mCenter - record.point());
    if (order > 2 && !record.isValid(3)) record.setDerivative(3, -record.derivative(1));
}
