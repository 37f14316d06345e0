/*
 * Shared behaviour of surfaces: point and parameter queries, nearest boundary points, closest
 * pairs, the sense of the normal and probing for closedness. Most queries funnel into a few calls
 * answered by the concrete class: closestPointOnSurface, closestPointsToSurface,
 * closestPointsToCurve, getEnvelope, getBoundaryCurves and evalPoint. The point-returning routines
 * here wrap those searches in local point objects and copy the coordinates out, and the distances
 * are measured between the resulting pairs. The kNormalReversed bit of mFlags is the state that
 * copying, comparing, reversing and mirroring work on.
 */
#include "kernel/entities/surface/KvGeImpSurface.h"

#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPointOnSurface.h"
#include "kernel/entities/surface/KvGeSurface.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/extension/KvGeExtensionEntries.h"

namespace {

// Boundary curves handed out by getBoundaryCurves, deleted on leaving scope.
struct OwnedBoundary {
    // The entries start as null, so the destructor has nothing to free for an edge that
    // getBoundaryCurves leaves unset. A copy would delete the same curves twice, so keep this a
    // plain local.
    KvGeImpSurface::BoundaryCurves curves = {nullptr, nullptr, nullptr, nullptr};
    ~OwnedBoundary() {
        for (KvGeImpCurve3d* curve : curves) delete curve;
    }
};

// The range of the other parameter a closedness probe samples: an unbounded
// side is taken 100 away from the bounded one, or at -100 and 100.
void probeRange(const KvGeImpInterval& range, double& lo, double& hi) {
    if (range.isBounded()) {
        lo = range.lowerBound();
        hi = range.upperBound();
    } else if (range.isBoundedBelow()) {
        lo = range.lowerBound();
        hi = lo + 100.0;
    } else if (range.isBoundedAbove()) {
        hi = range.upperBound();
        lo = hi - 100.0;
    } else {
        lo = -100.0;
        hi = 100.0;
    }
}

// Two probes off the middle and apart from any simple fraction.
constexpr double kProbeNear = 0.6251637485769099;
// The two weights add up to one within rounding, which makes each probe a weighted mean of lo and
// hi that falls between them.
constexpr double kProbeFar = 0.37483625142309;

// Whether the surface meets itself across the bounded range of one
// parameter (u when `inU`), probed at two values of the other.
bool probeClosed(const KvGeImpSurface& surface, bool inU, const KvGeTol& tol) {
    // The test looks at the envelope, not the natural range: a surface that would close over its
    // full range is not closed once trimmed to part of it, because the ends compared are those of
    // the trimmed range.
    KvGeImpInterval u, v;
    surface.getEnvelope(u, v);
    const KvGeImpInterval& closing = inU ? u : v;
    // With an end missing there are no two edges to compare, so the answer is no.
    if (!closing.isBounded()) return false;
    double lo = 0.0, hi = 0.0;
    probeRange(inU ? v : u, lo, hi);
    // For an other range of 0 to 10 the probes fall at about 6.25 and 3.75; for one without
    // bounds, taken as -100 to 100, at about 25 and -25.
    const double p = kProbeNear * hi + kProbeFar * lo;
    const double q = kProbeNear * lo + kProbeFar * hi;
    const double start = closing.lowerBound(), end = closing.upperBound();
    // The point at `closingValue` of the closing parameter and `other` of the other.
    auto at = [&](double closingValue, double other) {
        return inU ? surface.evalPoint(closingValue, other)
                   : surface.evalPoint(other, closingValue);
    };
    // Both probes must agree, since the two edges could touch at a single spot without the surface
    // being closed. The match is a distance between points, not between parameters.
    return at(start, p).isEqualTo(at(end, p), tol) && at(start, q).isEqualTo(at(end, q), tol);
}

// Clamps x into the range; true when it had to move.
bool clampInto(const KvGeImpInterval& range, double& x) {
    // A value exactly on a bound counts as inside and is left alone, as is any value on a side
    // without a bound.
    if (range.isBoundedBelow() && x < range.lowerBound()) {
        x = range.lowerBound();
        return true;
    }
    if (range.isBoundedAbove() && x > range.upperBound()) {
        x = range.upperBound();
        return true;
    }
    return false;
}

}  // namespace

KvGeImpSurface::KvGeImpSurface(bool reversed) noexcept
    : mFlags(reversed ? kNormalReversed : 0) {
    setEntityType(KvGeEntityType::kSurface);
}

// Only the normal's sense is taken from the source; the other flag bits start at zero.
KvGeImpSurface::KvGeImpSurface(const KvGeImpSurface& other) noexcept
    : KvGeImpEntity3d(other), mFlags(other.mFlags & kNormalReversed) {}

// The target keeps its own remaining flag bits and takes just the normal's sense from the source,
// so the two masks must stay complementary.
KvGeImpSurface& KvGeImpSurface::operator=(const KvGeImpSurface& other) noexcept {
    copyBase(other);
    mFlags = static_cast<std::uint16_t>((mFlags & ~kNormalReversed) | (other.mFlags & kNormalReversed));
    return *this;
}

KvGeImpSurface::~KvGeImpSurface() = default;

// ------------------------------------------------------ entity interface

bool KvGeImpSurface::isKindOf(int code, bool asPublic) const {
    return code == KvGeEntityType::kSurface || KvGeImpEntity3d::isKindOf(code, asPublic);
}

// Compares type, normal sense and envelope but not the shape itself, so a subclass has to compare
// its own geometry as well. The ranges are compared with their own equality, as the tolerance is
// not used here. Matching types are checked before any envelope is read.
bool KvGeImpSurface::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol&) const {
    if (&other == this) return true;
    if (!other.isKindOf(KvGeEntityType::kSurface, false) || other.type(true) != type(true))
        return false;
    const auto& that = static_cast<const KvGeImpSurface&>(other);
    if (that.isNormalReversed() != isNormalReversed()) return false;
    KvGeImpInterval u, v, thatU, thatV;
    getEnvelope(u, v);
    that.getEnvelope(thatU, thatV);
    return u == thatU && v == thatV;
}

bool KvGeImpSurface::isOn(const KvGePoint3d& p, const KvGeTol& tol) const {
    KvGePoint2d uv;
    return isOnWithParam(p, uv, tol);
}

KvGeEntity3d* KvGeImpSurface::newBorrowingHandle() {
    // The handle is given this very object, not a copy, and is marked as borrowing it, so it must
    // not be used after this object is gone.
    return new (KvGeSurface::allocTag(), this) KvGeSurface(this, KvGeHandleOwnership::kBorrowsImp);
}

// ---------------------------------------------------------- parameters

KvGePoint2d KvGeImpSurface::paramOf(const KvGePoint3d& point, const KvGeTol& tol) const {
    // The parameters are those of the closest point, so a point off the surface still gets an
    // answer. An override of closestPointOnSurface that calls paramOf, as the planar one does,
    // needs its own paramOf, or the two would call each other without end.
    KvGeImpPointOnSurface onThis;
    closestPointOnSurface(point, onThis, tol);
    return onThis.parameter();
}

bool KvGeImpSurface::isOnWithParam(const KvGePoint3d& point, KvGePoint2d& uv,
                                   const KvGeTol& tol) const {
    // The caller's uv is written even when the answer is no. As paramOf accepts a point off the
    // surface, the evaluated point has to be compared with the given one before the envelope is
    // considered.
    uv = paramOf(point, tol);
    return evalPoint(uv.x, uv.y).isEqualTo(point, tol) && isParamWithinEnvelope(uv.x, uv.y, tol);
}

bool KvGeImpSurface::isParamWithin(double u, double v, const KvGeImpInterval& uRange,
                                   const KvGeImpInterval& vRange, const KvGeTol& tol) const {
    double cu = u, cv = v;
    const bool movedU = clampInto(uRange, cu);
    const bool movedV = clampInto(vRange, cv);
    if (!movedU && !movedV) return true;
    // The overshoot is judged by how far the point moves, not by the parameter difference. If a
    // unit of u spans 10 in space and the range ends at 1, then u = 1.001 is off by 0.01 and
    // passes only if tol allows that distance. At a pole, where each u gives the same point, any u
    // passes. The surface must be able to evaluate outside the range.
    return evalPoint(cu, cv).isEqualTo(evalPoint(u, v), tol);
}

bool KvGeImpSurface::isParamWithinEnvelope(double u, double v, const KvGeTol& tol) const {
    KvGeImpInterval uRange, vRange;
    getEnvelope(uRange, vRange);
    return isParamWithin(u, v, uRange, vRange, tol);
}

bool KvGeImpSurface::isParamWithinNaturalEnvelope(double u, double v, const KvGeTol& tol) const {
    KvGeImpInterval uRange, vRange;
    getNaturalEnvelope(uRange, vRange);
    return isParamWithin(u, v, uRange, vRange, tol);
}

// --------------------------------------------------------- boundaries

KvGePoint3d KvGeImpSurface::closestBoundaryPointTo(const KvGePoint3d& point,
                                                   const KvGeTol& tol) const {
    // The curves live until this routine returns; the result is a point by value, so it does not
    // depend on them.
    OwnedBoundary boundary;
    getBoundaryCurves(boundary.curves);
    return nearestBoundaryPointTo(point, boundary.curves, tol);
}

KvGePoint3d KvGeImpSurface::closestBoundaryPointToCurve(const KvGeImpCurve3d& curve,
                                                        KvGePoint3d& pointOnCurve,
                                                        const KvGeTol& tol) const {
    OwnedBoundary boundary;
    getBoundaryCurves(boundary.curves);
    return nearestBoundaryPointToCurve(curve, boundary.curves, pointOnCurve, tol);
}

// Neither owns nor frees the curves, so it serves both the heap curves of getBoundaryCurves and
// the stack lines of a planar entity. Null entries are skipped. With no curve at all the result is
// a default-constructed point, so the caller needs at least one edge for a meaningful answer.
KvGePoint3d KvGeImpSurface::nearestBoundaryPointTo(const KvGePoint3d& point,
                                                   const BoundaryCurves& curves,
                                                   const KvGeTol& tol) const {
    KvGePoint3d best;
    bool found = false;
    double bestDistance = 0.0;
    for (const KvGeImpCurve3d* curve : curves) {
        if (!curve) continue;
        const KvGePoint3d candidate = curve->closestPointTo(point, tol);
        // Squared distances order the candidates just as plain ones do and spare the root. On a
        // tie the earlier curve wins.
        const double distance = candidate.squaredDistanceTo(point);
        if (!found || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
            found = true;
        }
    }
    return best;
}

KvGePoint3d KvGeImpSurface::nearestBoundaryPointToCurve(const KvGeImpCurve3d& curve,
                                                        const BoundaryCurves& curves,
                                                        KvGePoint3d& pointOnCurve,
                                                        const KvGeTol& tol) const {
    KvGePoint3d bestOnCurve, bestOnBoundary;
    bool found = false;
    double bestDistance = 0.0;
    for (const KvGeImpCurve3d* boundary : curves) {
        if (!boundary) continue;
        KvGePoint3d onBoundary;
        // The roles matter: the return value lies on the given curve and the output argument on
        // the boundary, while this routine itself returns the boundary point and outputs the one
        // on the curve.
        const KvGePoint3d onCurve = curve.closestPointToCurve(*boundary, onBoundary, tol);
        const double distance = onCurve.squaredDistanceTo(onBoundary);
        if (!found || distance < bestDistance) {
            bestOnCurve = onCurve;
            bestOnBoundary = onBoundary;
            bestDistance = distance;
            found = true;
        }
        // A boundary that meets the curve cannot be beaten.
        if (bestOnCurve.isEqualTo(bestOnBoundary, tol)) break;
    }
    pointOnCurve = bestOnCurve;
    return bestOnBoundary;
}

// -------------------------------------------------------- closest points

KvGePoint3d KvGeImpSurface::closestPointToSurface(const KvGeImpSurface& surface,
                                                  KvGePoint3d& pointOnOther,
                                                  const KvGeTol& tol) const {
    KvGeImpPointOnSurface onOther;
    KvGeImpPointOnSurface onThis;
    // The other surface's point comes first in the argument list and this surface's second;
    // swapping them compiles, since both have the same type.
    closestPointsToSurface(surface, onOther, onThis, tol);
    pointOnOther = onOther.point();
    return onThis.point();
}

KvGePoint3d KvGeImpSurface::closestPointToCurve(const KvGeImpCurve3d& curve,
                                                KvGePoint3d& pointOnCurve,
                                                const KvGeTol& tol) const {
    KvGeImpPointOnCurve3d onCurve;
    KvGeImpPointOnSurface onThis;
    // An override of closestPointsToCurve must not come back through this base routine for the
    // same curve, or the two would recurse without end. The planar class avoids it by handling
    // each kind of curve in its own closestPointToCurve.
    closestPointsToCurve(curve, onCurve, onThis, tol);
    pointOnCurve = onCurve.point();
    return onThis.point();
}

KvGePoint3d KvGeImpSurface::closestPointTo(const KvGePoint3d& point, const KvGeTol& tol) const {
    KvGeImpPointOnSurface onThis;
    closestPointOnSurface(point, onThis, tol);
    return onThis.point();
}

// The searches themselves belong to each surface class.
void KvGeImpSurface::closestPointsToSurface(const KvGeImpSurface&, KvGeImpPointOnSurface&,
                                            KvGeImpPointOnSurface&, const KvGeTol&) const {}

void KvGeImpSurface::closestPointsToCurve(const KvGeImpCurve3d&, KvGeImpPointOnCurve3d&,
                                          KvGeImpPointOnSurface&, const KvGeTol&) const {}

void KvGeImpSurface::closestPointOnSurface(const KvGePoint3d&, KvGeImpPointOnSurface&,
                                           const KvGeTol&) const {}

double KvGeImpSurface::distanceToSurface(const KvGeImpSurface& surface, const KvGeTol& tol) const {
    KvGePoint3d onOther;
    return closestPointToSurface(surface, onOther, tol).distanceTo(onOther);
}

double KvGeImpSurface::distanceToCurve(const KvGeImpCurve3d& curve, const KvGeTol& tol) const {
    KvGePoint3d onCurve;
    return closestPointToCurve(curve, onCurve, tol).distanceTo(onCurve);
}

double KvGeImpSurface::distanceTo(const KvGePoint3d& point, const KvGeTol& tol) const {
    return point.distanceTo(closestPointTo(point, tol));
}

// --------------------------------------------------------- orientation

bool KvGeImpSurface::isNormalReversed() const { return (mFlags & kNormalReversed) != 0; }

void KvGeImpSurface::reverseNormal() {
    // Toggling means that two calls restore the first sense.
    mFlags ^= kNormalReversed;
    notifyModified();
}

void KvGeImpSurface::flipNormalIfMirrored(const KvGeMatrix3d& xform) noexcept {
    // A negative determinant means the map mirrors, and the cross product of mirrored axes points
    // opposite to the mirrored normal. Mirroring x turns axes X and Y into -X and Y, whose product
    // is -Z although the normal Z should stay; the toggled flag makes up for that. Unlike
    // reverseNormal, this sends no notification.
    if (xform.det() < 0.0) mFlags ^= kNormalReversed;
}

// ---------------------------------------------------------- closedness

bool KvGeImpSurface::probeClosedInU(const KvGeTol& tol) const {
    return probeClosed(*this, true, tol);
}

bool KvGeImpSurface::probeClosedInV(const KvGeTol& tol) const {
    return probeClosed(*this, false, tol);
}

// ---------------------------------------------------------------- helpers

void KvGeImpSurface::bindPointOnSurface(KvGeImpPointOnSurface& pointOnSurface,
                                        const KvGePoint2d& uv, const KvGePoint3d& point) const {
    // The parameters and the point must describe the same place on this surface, as nothing here
    // checks one against the other.
    pointOnSurface.setSurface(this);
    pointOnSurface.presetPoint(uv, point);
}

void KvGeImpSurface::deleteExternalSurface(void* representation) {
    kvGeExtDeleteSurface(representation);
}
