#pragma once

// Fixtures of the spline tests: a clamped B-spline of any degree evaluated
// by de Boor's recurrence (to drive the spline base where no concrete spline
// class answers), a helix that samples itself evenly (the curve base has no
// adaptive sampler to lean on yet), and point and polyline comparisons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/kernel/entities/curve/CurveTestCurves.h"
#include "kernel/entities/curve/KvGeCurveEvalRecord.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "kernel/splines/base/KvGeImpSplineEnt3d.h"

namespace kvtest {

inline ::testing::AssertionResult near(const KvGePoint3d& a, const KvGePoint3d& b,
                                       double tol = 1e-9) {
    if (a.distanceTo(b) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult near(const KvGeVector3d& a, const KvGeVector3d& b,
                                       double tol = 1e-9) {
    return near(KvGePoint3d(a.x, a.y, a.z), KvGePoint3d(b.x, b.y, b.z), tol);
}

inline KvGePoint3dArray pointsOf(std::initializer_list<KvGePoint3d> list) {
    KvGePoint3dArray points;
    for (const KvGePoint3d& p : list) points.append(p);
    return points;
}

inline KvGeKnotVector knotsOf(std::initializer_list<double> list) {
    KvGeKnotVector knots(kvGeKnotTolerance);
    for (double k : list) knots.append(k);
    return knots;
}

// A non-rational B-spline over its knots and control points.
class TestSpline : public KvGeImpSplineEnt3d {
public:
    TestSpline(int degree, const KvGeKnotVector& knots, const KvGePoint3dArray& points,
               bool periodic = false)
        : KvGeImpSplineEnt3d(knots, points, periodic), mDegree(degree) {
        mInterval.set(knotRangeStart(), knotRangeEnd());
    }
    TestSpline(const TestSpline&) = default;

    int degree() const override { return mDegree; }
    bool hasFitData() const override { return false; }
    bool refreshKnots() override { return false; }
    int type(bool asPublic) const override {
        return asPublic ? publicType() : KvGeEntityType::kSplineEnt3d;
    }
    KvGeImpObject* copyNear(const void* neighbour) const override {
        return new (allocTag(), neighbour) TestSpline(*this);
    }
    KvGeImpObject* copy() const override { return new TestSpline(*this); }
    bool isOn(const KvGePoint3d&, const KvGeTol&) const override { return false; }
    void split(double, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const override {
        first = second = nullptr;
    }

    void fillEvalRecord(int, CurveEvalRecord& record, bool) const override {
        KvGePoint3d p;
        KvGeVector3d d;
        deBoor(record.parameter(), p, d);
        if (const KvGeMatrix3d* xform = record.transform()) {
            p.transformBy(*xform);
            d.transformBy(*xform);
        }
        record.setPoint(p);
        record.setDerivative(1, d);
        record.setDerivative(2, KvGeVector3d());
        record.setDerivative(3, KvGeVector3d());
    }

private:
    // The point from the control points of the span, the derivative from
    // the differences of the last two levels.
    void deBoor(double t, KvGePoint3d& p, KvGeVector3d& d) const {
        const int k = mDegree;
        KvGeImpInterval scratch(1e-12);
        KvGeInterval span = scratch.asHandle();
        // The span of a non-empty piece: the end knots' span at the last
        // knot is empty.
        const int s = std::clamp(mKnots.findSpan(k + 1, t, span), k, mControlPoints.length() - 1);
        KvGePoint3d q[8];
        for (int j = 0; j <= k; ++j) q[j] = mControlPoints[s - k + j];
        KvGeVector3d last;
        for (int r = 1; r <= k; ++r) {
            for (int j = k; j >= r; --j) {
                const int i = s - k + j;
                const double den = mKnots[i + k + 1 - r] - mKnots[i];
                const double a = den > 0.0 ? (t - mKnots[i]) / den : 0.0;
                if (r == k) last = (q[j] - q[j - 1]) * (k / den);
                q[j] = q[j - 1] + a * (q[j] - q[j - 1]);
            }
        }
        p = q[k];
        d = k == 0 ? KvGeVector3d() : last;
    }

    int mDegree;
};

// A helix whose samples are every 1/64 of its interval, parameters,
// derivatives and all.
class SampledHelix : public TestHelix {
public:
    using TestHelix::TestHelix;
    SampledHelix(const SampledHelix&) = default;

    void samplePoints(double from, double to, double, KvGeImpPointOnCurve3d& pointOnCurve,
                      KvGePoint3dArray& points, KvGeDoubleArray& parameters,
                      KvGeVector3dArray* d1, KvGeVector3dArray* d2) const override {
        pointOnCurve.setCurve(this);
        points.setLogicalLength(0);
        parameters.setLogicalLength(0);
        if (d1) d1->setLogicalLength(0);
        if (d2) d2->setLogicalLength(0);
        for (int i = 0; i <= 64; ++i) {
            const double t = from + (to - from) * i / 64.0;
            points.append(pointOnCurve.pointAtParameter(t));
            parameters.append(t);
            if (d1) d1->append(pointOnCurve.derivative(1));
            if (d2) d2->append(pointOnCurve.derivative(2));
        }
    }
};

// The closest point of a polyline's segments to q, by brute force.
inline KvGePoint3d bruteClosest(const KvGePoint3dArray& v, const KvGePoint3d& q) {
    KvGePoint3d best = v[0];
    for (int i = 0; i + 1 < v.length(); ++i) {
        const KvGeVector3d u = v[i + 1] - v[i];
        double f = u.squaredLength() > 0.0 ? (q - v[i]).dotProduct(u) / u.squaredLength() : 0.0;
        f = std::fmin(1.0, std::fmax(0.0, f));
        const KvGePoint3d c = v[i] + f * u;
        if (c.distanceTo(q) < best.distanceTo(q)) best = c;
    }
    return best;
}

}  // namespace kvtest
