#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPosition3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/foundation/NmFunc.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr const char* kOffsetRelation = "ExactOffsetCurve_Curve";

// The foot of a point on the line through `base` along h.
KvGePoint3d footOnLine(const KvGePoint3d& p, const KvGePoint3d& base, const KvGeVector3d& h) {
    return base + ((p - base).dotProduct(h) / h.dotProduct(h)) * h;
}

// The speed |P'(t)| = |cos(t + offset) B - sin(t + offset) A| of an ellipse.
struct Speed {
    KvGeVector3d A;
    KvGeVector3d B;
    double offset;
};

double speedAt(void* data, double t) {
    const Speed& s = *static_cast<const Speed*>(data);
    const double theta = t + s.offset;
    return (std::cos(theta) * s.B - std::sin(theta) * s.A).length();
}

// The integrator's share of a requested bound on the length that it is
// asked for: its own estimate of its error can fall short of the error.
constexpr double kLengthMargin = 0.25;
constexpr double kQuarterTurn = std::numbers::pi / 2.0;

// The integral of the speed over [lo, hi], a quarter turn of the ellipse at
// a time: on each quarter the speed is monotone, and the integrator's error
// estimate is to be trusted.
double speedIntegral(const NmFunc& speed, double offset, double lo, double hi, double relTol) {
    double total = 0.0;
    double a = lo;
    double quarter = std::floor((lo + offset) / kQuarterTurn) + 1.0;
    while (a < hi) {
        double b = quarter * kQuarterTurn - offset;
        quarter += 1.0;
        if (!(b < hi)) b = hi;
        if (!(b > a)) continue;
        double value = 0.0, error = 0.0, failPoint = 0.0;
        // A value short of the tolerance is still the best there is.
        speed.integrate(a, b, value, relTol, error, failPoint);
        total += value;
        a = b;
    }
    return total;
}

// The point of the ellipse C + cos A + sin B, relative to C, that minimises
// its component along k; zero when k sees no extent.
KvGeVector3d extremeAlong(const KvGeVector3d& k, const KvGeVector3d& A, const KvGeVector3d& B) {
    const double kA = k.dotProduct(A);
    const double kB = k.dotProduct(B);
    const double len = std::sqrt(kA * kA + kB * kB);
    if (len == 0.0) return KvGeVector3d::kZero;
    return (-kA * A - kB * B) / len;
}

}  // namespace

// ------------------------------------------------------------ bound blocks

KvGeImpBoundBlock3d& KvGeImpEllipArc3d::boundBlock(KvGeImpBoundBlock3d& result, int,
                                                   const KvGeImpInterval& range,
                                                   bool oriented) const {
    // The block is worked out on the arc itself over the range, which it
    // carries for the while.
    KvGeImpInterval own(1e-12);
    getInterval(own);
    auto* self = const_cast<KvGeImpEllipArc3d*>(this);
    const bool changed = range != own;
    if (changed) self->setInterval(range, true);

    const KvGePoint3d ps = startPoint();
    const KvGePoint3d pe = endPoint();
    const KvGeVector3d A = mMajorRadius * mMajorAxis;
    const KvGeVector3d B = mMinorRadius * mMinorAxis;
    const KvGeVector3d n = normal();
    const KvGePoint3d corner = mCenter - A - B;
    int kind = 0;
    if (isDegenerateKind(kind, kvGeGlobalTol)) {
        // A flattened arc is boxed by its segment, whose ends need not be
        // the arc's: a full flat ellipse starts and ends at one point.
        const bool flat = kind == KvGeEntityType::kLineSeg3d || kind == KvGeEntityType::kLineSeg2d;
        const std::unique_ptr<KvGeImpEntity3d> segment(
            !oriented && flat ? degenerateSegment(kvGeGlobalTol) : nullptr);
        if (oriented)
            result.set(corner, 2.0 * A, 2.0 * B, KvGeVector3d::kZero);
        else if (segment)
            result.set(static_cast<const KvGeImpLinearEnt3d&>(*segment).startPoint(),
                       static_cast<const KvGeImpLinearEnt3d&>(*segment).endPoint());
        else
            result.set(ps, pe);
    } else if (oriented) {
        const KvGeVector3d h = pe - ps;
        const KvGeVector3d across = h.crossProduct(n);
        // A closed arc, one that sweeps a turn or more (and so the whole
        // ellipse), or one whose ends meet without closing, has no chord to
        // stand the rectangle on.
        if (isClosed(kvGeGlobalTol) || mEndParam - mStartParam >= kTwoPi ||
            across.isZeroLength(kvGeGlobalTol)) {
            result.set(corner, 2.0 * A, 2.0 * B, KvGeVector3d::kZero);
        } else {
            const KvGeVector3d u = across.normal(kvGeGlobalTol);
            const KvGeVector3d vu = extremeAlong(u, A, B);
            KvGePoint3d apex = mCenter + vu;
            if (!isWithinInterval(apex, kvGeGlobalTol)) apex = mCenter - vu;
            const KvGeVector3d vh = extremeAlong(h, A, B);
            KvGePoint3d f1 = mCenter + vh;
            KvGePoint3d f2 = mCenter - vh;
            if (h.dotProduct(f2 - f1) < 0.0) std::swap(f1, f2);
            const KvGePoint3d q1 = isWithinInterval(f1, kvGeGlobalTol) ? footOnLine(f1, ps, h) : ps;
            const KvGePoint3d q2 = isWithinInterval(f2, kvGeGlobalTol) ? footOnLine(f2, ps, h) : pe;
            result.set(q1, q2 - q1, footOnLine(q1, apex, h) - q1, KvGeVector3d::kZero);
        }
    } else {
        KvGePoint3d lo(std::min(ps.x, pe.x), std::min(ps.y, pe.y), std::min(ps.z, pe.z));
        KvGePoint3d hi(std::max(ps.x, pe.x), std::max(ps.y, pe.y), std::max(ps.z, pe.z));
        const KvGeVector3d axes[3] = {KvGeVector3d::kXAxis, KvGeVector3d::kYAxis,
                                      KvGeVector3d::kZAxis};
        for (unsigned i = 0; i < 3; ++i) {
            if (n.isParallelTo(axes[i], kvGeGlobalTol)) continue;
            const KvGeVector3d v = extremeAlong(axes[i], A, B);
            const KvGePoint3d candidates[2] = {mCenter + v, mCenter - v};
            for (const KvGePoint3d& x : candidates) {
                if (!isWithinInterval(x, kvGeGlobalTol)) continue;
                lo[i] = std::min(lo[i], x[i]);
                hi[i] = std::max(hi[i], x[i]);
            }
        }
        result.set(lo, hi);
    }

    if (changed) self->setInterval(own, true);
    return result.expandBy(1e-8);
}

// ------------------------------------------------------------------ length

double KvGeImpEllipArc3d::length(double from, double to, double tol) const {
    if (!std::isfinite(from) || !std::isfinite(to)) return KvGeImpCurve3d::length(from, to, tol);
    if (!isCircular(kvGeGlobalTol)) return ellipseLength(from, to, tol);
    // The angle from P(from) - C to P(to) - C about the normal is the turn
    // from `from` to `to`, counter-clockwise, in [0, 2pi); the two points
    // are apart by the chord 2R sin(turn / 2), which is R times the smaller
    // angle between them to far below any point tolerance.
    double turn = std::fmod(to - from, kTwoPi);
    if (turn < 0.0) turn += kTwoPi;
    const double apart = std::fabs(mMajorRadius) * std::min(turn, kTwoPi - turn);
    if (apart > kvGeGlobalTol.pointTolerance()) return mMajorRadius * turn;
    return std::fabs(from - to) > std::numbers::pi ? mMajorRadius * kTwoPi : 0.0;
}

// The speed integrated as the curve base integrates it, with the integrator's
// relative tolerance taken so that the length meets tol as a bound on its
// error: relative to the longest the length can be, a margin below.
double KvGeImpEllipArc3d::ellipseLength(double from, double to, double tol) const {
    Speed speed{mMajorRadius * mMajorAxis, mMinorRadius * mMinorAxis, mAngleOffset};
    const NmFunc speedOf(&speed, speedAt);
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    const double reach = std::max(std::fabs(mMajorRadius), std::fabs(mMinorRadius));
    const double width = hi - lo;
    const double relTol = reach > 0.0 && width > 0.0 ? kLengthMargin * tol / (reach * width) : tol;
    // Beyond two turns, whole turns are one turn's length each.
    const double turns = width > 2.0 * kTwoPi ? std::floor(width / kTwoPi) - 1.0 : 0.0;
    double total = 0.0;
    double start = lo;
    if (turns > 0.0) {
        total = turns * speedIntegral(speedOf, mAngleOffset, lo, lo + kTwoPi, relTol);
        start = lo + turns * kTwoPi;
    }
    total += speedIntegral(speedOf, mAngleOffset, start, hi, relTol);
    return from <= to ? total : -total;
}

double KvGeImpEllipArc3d::paramAtLength(double datum, double length, bool forward,
                                        double tol) const {
    if (!isCircular(kvGeGlobalTol)) return KvGeImpCurve3d::paramAtLength(datum, length, forward, tol);
    // A circle shrunk to its centre goes nowhere.
    if (mMajorRadius == 0.0) return datum;
    double t = forward ? datum + length / mMajorRadius : datum - length / mMajorRadius;
    wrapIntoInterval(t);
    return t;
}

// ----------------------------------------------------------------- offsets

KvGeImpEntity3d* KvGeImpEllipArc3d::offset(double distance, const KvGeVector3d& planeNormal,
                                           KvGeDoubleArray* validStarts,
                                           KvGeDoubleArray* validEnds, int option,
                                           const KvGeTol& tol) const {
    // A circle shrunk to its centre has no side to offset to.
    int kind = 0;
    if (!std::isfinite(distance) || isDegenerateKind(kind, tol)) return nullptr;
    if (!isCircular(tol))
        return KvGeImpCurve3d::offset(distance, planeNormal, validStarts, validEnds, option, tol);
    const KvGeVector3d w = -distance * planeNormal.normal(kvGeGlobalTol).crossProduct(mMinorAxis);
    const bool arrays = validStarts && validEnds;
    if (arrays) {
        validStarts->setLogicalLength(0);
        validEnds->setLogicalLength(0);
    }
    if ((mMajorRadius * mMajorAxis).isEqualTo(w, tol)) {
        // Offset onto its centre.
        auto* position = new (KvGeImpPosition3d::allocTag(), this) KvGeImpPosition3d(mCenter);
        if (position && entityType() < 0)
            position->attach2d(nullptr, KvGeEntityType::kPosition2d);
        return position;
    }
    auto* moved = static_cast<KvGeImpEllipArc3d*>(copyNear(this));
    if (!moved) return nullptr;
    double radius = planeNormal.dotProduct(normal()) >= 0.0 ? mMajorRadius - distance
                                                             : mMajorRadius + distance;
    if (radius < 0.0) {
        // Through the centre: the circle on the other side, run backwards.
        radius = -radius;
        moved->mMajorAxis.negate();
        moved->mMinorAxis.negate();
        if (arrays) {
            validStarts->append(mStartParam);
            validEnds->append(mEndParam);
        }
    }
    moved->mMajorRadius = radius;
    moved->mMinorRadius = radius;
    moved->addLink(const_cast<KvGeImpEllipArc3d*>(this), kOffsetRelation);
    return moved;
}

bool KvGeImpEllipArc3d::area(double from, double to, double& area, const KvGeTol&) const {
    const double theta = to - from;
    if (theta < -kTwoPi || theta > kTwoPi) return false;
    area = (theta - std::sin(theta)) * 0.5 * mMajorRadius * mMinorRadius;
    return true;
}

// -------------------------------------------------------------- predicates

bool KvGeImpEllipArc3d::isClosed(const KvGeTol& tol) const {
    return mEndParam - mStartParam > 4.71238898038469 && startPoint().isEqualTo(endPoint(), tol);
}

bool KvGeImpEllipArc3d::isDegenerateKind(int& kind, const KvGeTol& tol) const {
    const bool zeroMajor = mCenter.isEqualTo(mCenter + mMajorRadius * mMajorAxis, tol);
    const bool zeroMinor = mCenter.isEqualTo(mCenter + mMinorRadius * mMinorAxis, tol);
    const bool twoD = entityType() < 0;
    if ((zeroMajor && zeroMinor) || (mEndParam - mStartParam < 0.7853981633974483 &&
                                     startPoint().isEqualTo(endPoint(), tol))) {
        kind = twoD ? KvGeEntityType::kPosition2d : KvGeEntityType::kPosition3d;
        return true;
    }
    if (zeroMajor || zeroMinor) {
        kind = twoD ? KvGeEntityType::kLineSeg2d : KvGeEntityType::kLineSeg3d;
        return true;
    }
    return false;
}

bool KvGeImpEllipArc3d::isDegenerateEntity(KvGeImpEntity3d*& entity, const KvGeTol& tol) const {
    int kind = 0;
    if (!isDegenerateKind(kind, tol)) return false;
    if (kind == KvGeEntityType::kPosition3d || kind == KvGeEntityType::kPosition2d) {
        auto* position = new (KvGeImpPosition3d::allocTag(), this) KvGeImpPosition3d(startPoint());
        // Recorded as serving a 2-D handle until a handle takes it.
        if (position && entityType() < 0)
            position->attach2d(nullptr, KvGeEntityType::kPosition2d);
        entity = position;
        return true;
    }
    entity = degenerateSegment(tol);
    return true;
}

KvGeImpEntity3d* KvGeImpEllipArc3d::degenerateSegment(const KvGeTol& tol) const {
    const bool zeroMajor = mCenter.isEqualTo(mCenter + mMajorRadius * mMajorAxis, tol);
    const double s = mStartParam + mAngleOffset;
    const double e = mEndParam + mAngleOffset;
    const double half = std::numbers::pi / 2.0;
    KvGeVector3d axis = mMajorAxis;
    double lo = 0.0;
    double hi = 0.0;
    const auto take = [&lo, &hi](double a, double b) {
        lo = std::min(a, b);
        hi = std::max(a, b);
    };
    const auto widen = [&lo, &hi](double v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    if (zeroMajor) {
        // Only the minor axis is left.
        axis = mMinorAxis;
        const double r = mMinorRadius;
        take(r * std::sin(s), r * std::sin(e));
        if (isOnParam(half - mAngleOffset, tol)) widen(r);
        if (isOnParam(-half - mAngleOffset, tol)) widen(-r);
    } else {
        const double R = mMajorRadius;
        take(R * std::cos(s), R * std::cos(e));
        if (isOnParam(-mAngleOffset, tol)) widen(R);
        if (isOnParam(std::numbers::pi - mAngleOffset, tol)) widen(-R);
    }
    auto* segment = new (KvGeImpLinearEnt3d::allocTag(), this)
        KvGeImpLinearEnt3d(mCenter + lo * axis, mCenter + hi * axis, true, true);
    setPieceType(segment, KvGeEntityType::kLineSeg3d, KvGeEntityType::kLineSeg2d);
    return segment;
}

// ---------------------------------------------------------------- sampling

void KvGeImpEllipArc3d::samplePoints(double from, double to, double chordTol,
                                     KvGeImpPointOnCurve3d&, KvGePoint3dArray& points,
                                     KvGeDoubleArray& parameters,
                                     KvGeVector3dArray* firstDerivatives,
                                     KvGeVector3dArray* secondDerivatives) const {
    const KvGeVector3d A = mMajorRadius * mMajorAxis;
    const KvGeVector3d B = mMinorRadius * mMinorAxis;
    if (A.isZeroLength(kvGeGlobalTol)) return;
    const double R = mMajorRadius;
    double eps = chordTol;
    if (eps < 0.0 || eps > 2.0 * R) eps = R / 2.0;
    const double step =
        std::min(2.0943951023931953, 2.0 * std::acos(std::clamp((R - eps) / R, -1.0, 1.0)));
    // Decided in doubles: an infinite or undefined count of steps is the cap.
    const double k = std::trunc((to - from) / step);
    const int count = k >= 0.0 && k <= 1499.0 ? static_cast<int>(k) + 1 : 1500;
    const double delta = (to - from) / count;

    const int size = count + 1;
    points.setLogicalLength(size);
    parameters.setLogicalLength(size);
    if (firstDerivatives) firstDerivatives->setLogicalLength(size);
    if (secondDerivatives) secondDerivatives->setLogicalLength(size);
    if (points.length() != size || parameters.length() != size ||
        (firstDerivatives && firstDerivatives->length() != size) ||
        (secondDerivatives && secondDerivatives->length() != size)) {
        // No storage for the samples: none rather than a part of them.
        points.setLogicalLength(0);
        parameters.setLogicalLength(0);
        if (firstDerivatives) firstDerivatives->setLogicalLength(0);
        if (secondDerivatives) secondDerivatives->setLogicalLength(0);
        return;
    }

    const double theta0 = from + mAngleOffset;
    KvGeVector3d x = std::cos(theta0) * A + std::sin(theta0) * B;
    KvGeVector3d tangent = std::cos(theta0) * B - std::sin(theta0) * A;
    const double c = std::cos(delta);
    const double s = std::sin(delta);
    double t = from;
    for (int i = 0; i < size; ++i) {
        if (i > 0) {
            // One rotation by delta, no further trigonometry.
            const KvGeVector3d nx = c * x + s * tangent;
            tangent = c * tangent - s * x;
            x = nx;
            t += delta;
        }
        points[i] = mCenter + x;
        parameters[i] = t;
        if (firstDerivatives) (*firstDerivatives)[i] = tangent;
        if (secondDerivatives) (*secondDerivatives)[i] = -x;
    }
}

// ------------------------------------------------------------ tangent line

bool KvGeImpEllipArc3d::tangentLine(const KvGePoint3d& point, KvGeImpLinearEnt3d& line,
                                    const KvGeTol& tol) const {
    const KvGeVector3d n = normal();
    const KvGeVector3d w = point - mCenter;
    const KvGeVector3d unitNormal = n.normal(kvGeGlobalTol);
    const double tolP = tol.pointTolerance();
    if ((w - unitNormal.dotProduct(w) * unitNormal).squaredLength() <= tolP * tolP) return false;
    const double x = mMajorAxis.dotProduct(w);
    const double y = mMinorAxis.dotProduct(w);
    if (!point.isEqualTo(mCenter + x * mMajorAxis + y * mMinorAxis, tol)) return false;
    const double R = mMajorRadius;
    const double r = mMinorRadius;
    const double scale = std::max(R, r);
    if (scale == 0.0) return false;
    // Along the level ellipse through the point: normal x gradient, which
    // for a circle is R times the radius turned a quarter.
    const KvGeVector3d gradient =
        ((r * r * x) / scale) * mMajorAxis + ((R * R * y) / scale) * mMinorAxis;
    line.set(point, gradient.crossProduct(n), false, false);
    return true;
}
