/*
 * Builds segments that touch planar curves: one tangent to two coplanar curves, or one from a
 * point to its contact on a curve. Both searches first turn the entity into a segment, then take
 * Newton steps on parameters passed by reference, which hold the start on entry and the contact on
 * success. The point search improves its start by sampling the curve; the other uses the caller's
 * values directly. mOrigin and mDirection serve as work values, so after a failure they and the
 * parameters may hold an unfinished state.
 */
#include <cmath>

#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/curve/KvGeCurveContact.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/foundation/NmMatrix.h"
#include "kernel/foundation/NmVector.h"

namespace {

constexpr int kTangentSteps = 44;

// The cross product of two vectors of the plane with the normal n, as a
// number: positive when b lies counterclockwise of a about n.
double planarCross(const KvGeVector3d& a, const KvGeVector3d& b, const KvGeVector3d& n) noexcept {
    return a.crossProduct(b).dotProduct(n);
}

// The starting parameter of the tangent from the point p: the sample
// parameter where the tangent turns through the direction to p nearest to t,
// or t itself when the samples show none.
double tangentSeed(const KvGeImpCurve3d& curve, const KvGePoint3d& p, const KvGeVector3d& n,
                   double t) {
    KvGeImpInterval range;
    curve.getInterval(range);
    // Sampling needs both ends.
    if (!range.isBounded()) return t;
    const double lo = range.lowerBound();
    const double hi = range.upperBound();
    KvGeImpBoundBlock3d block;
    curve.boundBlockOfCurve(block, 3, true);
    KvGePoint3d min, max;
    block.getMinMaxPoints(min, max);
    KvGeImpPointOnCurve3d sampler;
    KvGePoint3dArray points;
    KvGeDoubleArray params;
    KvGeVector3dArray tangents;
    curve.samplePoints(lo, hi, min.distanceTo(max) * 0.001, sampler, points, params, &tangents,
                       nullptr);
    const int count = points.length();
    if (count < 2 || params.length() != count || tangents.length() != count) return t;
    const bool closed = points[0].isEqualTo(points[count - 1], kvGeGlobalTol);
    double best = t;
    // Larger than the distance between two parameters of the range, so with t inside it the first
    // candidate replaces t.
    double bestDistance = (hi - lo) + 1.0;
    double previous = planarCross(tangents[0], points[0] - p, n);
    for (int i = 1; i < count; ++i) {
        const double f = planarCross(tangents[i], points[i] - p, n);
        double candidate = 0.0;
        bool found = true;
        // Exact zeros are taken first, so the interpolation sees values of opposite sign and its
        // divisor is not zero. Parameters 1 and 2 with values -1 and 3 give (1 * 3 - 2 * -1) / 4 =
        // 1.25.
        if (previous == 0.0)
            candidate = params[i - 1];
        else if (f == 0.0)
            candidate = params[i];
        else if ((previous < 0.0) != (f < 0.0))
            candidate = (params[i - 1] * f - params[i] * previous) / (f - previous);
        else
            found = false;
        previous = f;
        if (!found) continue;
        double distance = std::fabs(candidate - t);
        // On a closed curve the way round through the seam may be shorter.
        if (closed && (hi - lo) - distance < distance) distance = (hi - lo) - distance;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

}  // namespace

KvGeImpLinearEnt3d::KvGeImpLinearEnt3d(const KvGeImpCurve3d& curve1, const KvGeImpCurve3d& curve2,
                                       double& param1, double& param2, bool& success)
    : mDirection(0.0, 0.0, 0.0) {
    setEntityType(KvGeEntityType::kLine3d);
    setTangentToCurves(curve1, curve2, param1, param2, success);
}

KvGeImpLinearEnt3d::KvGeImpLinearEnt3d(const KvGeImpCurve3d& curve, const KvGePoint3d& point,
                                       double& param, bool& success)
    : mDirection(0.0, 0.0, 0.0) {
    setEntityType(KvGeEntityType::kLine3d);
    setTangentFromPoint(curve, point, param, success);
}

// The interval 0 to 1 makes mOrigin the start and mOrigin + mDirection the end, so both searches
// can store the difference of two points as the direction. A negative type code marks a 2-D
// entity.
void KvGeImpLinearEnt3d::becomeSegment() {
    mInterval.set(0.0, 1.0);
    // A 2-D entity stays 2-D.
    setEntityType(entityType() < 0 ? -KvGeEntityType::kLineSeg2d : KvGeEntityType::kLineSeg3d);
    notifyModified();
}

void KvGeImpLinearEnt3d::setTangentToCurves(const KvGeImpCurve3d& curve1,
                                            const KvGeImpCurve3d& curve2, double& param1,
                                            double& param2, bool& success) {
    success = false;
    becomeSegment();
    // Tangency is a planar condition: only in the plane both curves share
    // does the segment's direction have to match theirs.
    KvGeImpPlanarEnt plane;
    if (!curve1.isCoplanarWith(curve2, plane, kvGeGlobalTol)) return;
    const KvGeVector3d n = plane.normal();
    KvGeImpPointOnCurve3d on1(&curve1), on2(&curve2);
    NmMatrix jacobian(2, 2);
    NmVector step(2);
    double lastStep = HUGE_VAL;
    bool converged = false;
    for (int i = 0; i < kTangentSteps && !converged; ++i) {
        // The point is evaluated first because derivative() takes no parameter and works where the
        // curve was last evaluated.
        mOrigin = on1.pointAtParameter(param1);
        mDirection = on2.pointAtParameter(param2) - mOrigin;
        const KvGeVector3d a = on1.derivative(1);
        const KvGeVector3d b = on2.derivative(1);
        const KvGeVector3d e = on1.derivative(2);
        const KvGeVector3d g = on2.derivative(2);
        const double across = planarCross(a, b, n);
        jacobian.setSize(2, 2);
        // The residuals are the cross products of a and b with the chord mDirection. A change of
        // param1 moves the chord by -a, one of param2 by b; a x a and b x b vanish, which leaves
        // second derivatives on the diagonal and the same a x b in both other places.
        jacobian.at(0, 0) = planarCross(e, mDirection, n);
        jacobian.at(0, 1) = across;
        jacobian.at(1, 0) = across;
        jacobian.at(1, 1) = planarCross(g, mDirection, n);
        step.resize(2);
        if (step.size() != 2) break;
        step[0] = planarCross(a, mDirection, n);
        step[1] = planarCross(b, mDirection, n);
        if (std::fmax(std::fabs(step[0]), std::fabs(step[1])) < 1e-14) {
            converged = true;
            break;
        }
        jacobian.solveLeastSquares(step, 1e-14);
        if (step.size() != 2) break;
        param1 -= step[0];
        param2 -= step[1];
        lastStep = std::fmax(std::fabs(step[0]), std::fabs(step[1]));
    }
    // A search that ended without meeting the residual limit still counts if its last parameter
    // step was below the tolerance. lastStep starts at HUGE_VAL, so a break before the first step
    // cannot pass.
    if (!converged) converged = lastStep < kvGeGlobalTol.pointTolerance();
    // A tangent of a carrier beyond the end of its curve touches nothing.
    success = converged && kvGeContactOnCurve(curve1, param1, kvGeGlobalTol) &&
              kvGeContactOnCurve(curve2, param2, kvGeGlobalTol);
    notifyModified();
}

void KvGeImpLinearEnt3d::setTangentFromPoint(const KvGeImpCurve3d& curve, const KvGePoint3d& point,
                                             double& param, bool& success) {
    success = false;
    becomeSegment();
    KvGeImpPlanarEnt plane;
    if (!curve.isPlanar(plane, kvGeGlobalTol)) return;
    const double tolP = kvGeGlobalTol.pointTolerance();
    // A line from a point off the plane leaves the plane, so it cannot follow a tangent of the
    // curve.
    if (std::fabs(plane.signedDistanceTo(point)) > tolP) return;
    const KvGeVector3d n = plane.normal();
    double period = 0.0;
    const bool periodic = curve.isPeriodic(period);
    KvGeImpInterval range;
    curve.getInterval(range);
    param = tangentSeed(curve, point, n, param);

    KvGeImpPointOnCurve3d on(&curve);
    NmMatrix gram(2, 2);
    NmVector x(2);
    for (int i = 0; i < kTangentSteps; ++i) {
        mOrigin = on.pointAtParameter(param);
        mDirection = point - mOrigin;
        if (mDirection.length() < tolP) {
            // The point lies on the curve.
            mDirection.set(0.0, 0.0, 0.0);
            success = true;
            break;
        }
        // The normal equations split the chord to the point into x[0] * q + x[1] * o; x[1]
        // measures how far it is from being tangent.
        const KvGeVector3d q = on.derivative(1);
        const KvGeVector3d o = on.derivative(2);
        gram.setSize(2, 2);
        gram.at(0, 0) = q.dotProduct(q);
        gram.at(0, 1) = q.dotProduct(o);
        gram.at(1, 0) = gram.at(0, 1);
        gram.at(1, 1) = o.dotProduct(o);
        x.resize(2);
        if (x.size() != 2) break;
        x[0] = mDirection.dotProduct(q);
        x[1] = mDirection.dotProduct(o);
        gram.solveLeastSquares(x, 1e-12);
        if (x.size() != 2 || std::fabs(x[0]) < 1e-12) break;
        if (mDirection.isParallelTo(q, kvGeGlobalTol)) {
            // Turned round so that the segment starts at the given point and ends at the contact.
            // The direction must be taken before mOrigin is overwritten.
            mDirection = mOrigin - point;
            mOrigin = point;
            success = true;
            break;
        }
        // Newton step for q x mDirection = 0, whose derivative is o x mDirection. On a unit circle
        // with point (2, 0) and param pi/2, q = (-1, 0), o = (0, -1) and the chord is (2, -1), so
        // x = (-2, 1) and param drops by 0.5 to about 1.071; the contact is at pi/3, about 1.047.
        param += x[1] / x[0];
        // A periodic curve may be followed past its range; other curves are held at their bounded
        // ends.
        if (!periodic) {
            if (range.isBoundedBelow() && param < range.lowerBound()) param = range.lowerBound();
            if (range.isBoundedAbove() && param > range.upperBound()) param = range.upperBound();
        }
    }
    notifyModified();
}
