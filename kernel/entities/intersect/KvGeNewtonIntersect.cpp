#include "kernel/entities/intersect/KvGeNewtonIntersect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGePointOnCurvePair.h"
#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"
#include "kernel/foundation/NmFunc.h"
#include "kernel/foundation/NmFuncN.h"
#include "kernel/foundation/NmMatrix.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kStepSolveTol = 1e-15;
// Below this |d1[1]|^2 the tangent ratio of the second-order step is meaningless.
constexpr double kVanishingTangent = 1e-30;
// A move along a bound this small against the blocked one is no progress.
constexpr double kNegligibleRatio = 1e-4;

// The search box; a side without bound is infinite.
struct Box {
    double lo[2];
    double hi[2];

    // Written so that a NaN parameter is outside.
    bool holds(const NmVector& t) const noexcept {
        return lo[0] <= t[0] && t[0] <= hi[0] && lo[1] <= t[1] && t[1] <= hi[1];
    }
};

double lowerOf(const KvGeImpInterval& r) noexcept {
    return r.isBoundedBelow() ? r.lowerBound() : -kInfinity;
}
double upperOf(const KvGeImpInterval& r) noexcept {
    return r.isBoundedAbove() ? r.upperBound() : kInfinity;
}

Box boxOf(const KvGeImpInterval& range1, const KvGeImpInterval& range2, bool segmentMode) noexcept {
    Box box{{lowerOf(range1), 0.0}, {upperOf(range1), 1.0}};
    if (!segmentMode) {
        box.lo[1] = lowerOf(range2);
        box.hi[1] = upperOf(range2);
    }
    return box;
}

template <class V>
void copyCoordinates(const V& v, int d, NmVector& out) noexcept {
    for (int i = 0; i < d; ++i) out[i] = v[static_cast<unsigned>(i)];
}

// Point and derivatives up to `order` at t, cut to d coordinates. Asking for
// the highest order first lets the curve fill the lower ones in one go.
void evaluatePiece(KvGeImpPointOnCurve3d& e, double t, int order, int d, NmVector* out) {
    e.setParameter(t);
    copyCoordinates(e.derivative(order), d, out[order]);
    copyCoordinates(e.point(), d, out[0]);
    for (int k = 1; k < order; ++k) copyCoordinates(e.derivative(k), d, out[k]);
}

void evaluateSegment(const NmVector& a, const NmVector& b, double s, int d, NmVector* out) {
    for (int i = 0; i < d; ++i) {
        const double edge = b[i] - a[i];
        out[0][i] = a[i] + s * edge;
        out[1][i] = edge;
        out[2][i] = 0.0;
    }
}

// Not a number when any coordinate is: std::max would pass over it, and a
// point that is no number would meet every other.
double maxAbsGap(const NmVector& p, const NmVector& q, int d) noexcept {
    double m = 0.0;
    for (int i = 0; i < d; ++i) {
        const double g = std::fabs(p[i] - q[i]);
        if (std::isnan(g)) return g;
        m = std::max(m, g);
    }
    return m;
}

// The second-order search's early acceptance: where the first tangent is
// not negligible, the second is negligible against it.
bool tangentRatiosNegligible(const NmVector& t1, const NmVector& t2, int d, double tol) noexcept {
    for (int i = 0; i < d; ++i) {
        if (std::fabs(t1[i]) <= tol) continue;
        const double ratio = t2[i] / t1[i];
        if (ratio < -tol || ratio > tol) return false;
    }
    return true;
}

bool isFinite(const NmVector& v) noexcept {
    for (int i = 0; i < v.size(); ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Least squares over the rows already in m and rhs; delta receives the two
// values, or stays empty when storage ran out.
void solveStep(NmMatrix& m, NmVector& rhs, int rows, NmVector& delta) {
    delta = NmVector();
    if (m.rows() != rows || m.cols() != 2 || rhs.size() != rows) return;
    m.solveLeastSquares(rhs, kStepSolveTol);
    if (rhs.size() == 2) delta = rhs;
}

// The segment stand-in for the pair: one private point on the curve and the
// segment's ends.
struct CurveAndSegment : KvGeHeapObject<CurveAndSegment> {
    CurveAndSegment(const KvGeImpPointOnCurve3d& e, int d, const NmVector& a, const NmVector& b)
        : curve(e), d(d), a(a), b(b) {}

    KvGeImpPointOnCurve3d curve;
    int d;
    NmVector a;
    NmVector b;

    // C(x0) - (A + x1 (B - A)) in d coordinates, and C'(x0).
    void gapAndTangent(const NmVector& x, double* gap, double* tangent) {
        const KvGePoint3d p = curve.pointAtParameter(x[0]);
        const KvGeVector3d dp = tangent ? curve.derivative(1) : KvGeVector3d();
        for (int i = 0; i < d; ++i) {
            gap[i] = p[static_cast<unsigned>(i)] - (a[i] + x[1] * (b[i] - a[i]));
            if (tangent) tangent[i] = dp[static_cast<unsigned>(i)];
        }
    }

    static double squaredDistance(void* data, const NmVector& x) {
        auto& self = *static_cast<CurveAndSegment*>(data);
        double gap[3];
        self.gapAndTangent(x, gap, nullptr);
        double sum = 0.0;
        for (int i = 0; i < self.d; ++i) sum += gap[i] * gap[i];
        return sum;
    }

    static NmVector squaredDistanceGradient(void* data, const NmVector& x) {
        auto& self = *static_cast<CurveAndSegment*>(data);
        double gap[3];
        double tangent[3];
        self.gapAndTangent(x, gap, tangent);
        NmVector g(2);
        if (g.size() != 2) return g;
        for (int i = 0; i < self.d; ++i) {
            g[0] += 2.0 * gap[i] * tangent[i];
            g[1] -= 2.0 * gap[i] * (self.b[i] - self.a[i]);
        }
        return g;
    }
};

// Minimises f over the box from t; true when the distance at the parameters
// handed back is below tol. The value is taken afresh at t: the minimiser's
// own may belong to a trial point.
bool comesWithin(void* data, NmFuncN::Function f, NmFuncNC1::Gradient gradient, const Box& box,
                 NmVector& t, double tol) {
    NmVector lower(2);
    NmVector upper(2);
    if (lower.size() != 2 || upper.size() != 2) return false;
    for (int j = 0; j < 2; ++j) {
        lower[j] = box.lo[j];
        upper[j] = box.hi[j];
    }
    const NmFuncNC1 distance(data, 2, f, gradient, lower, upper);
    double m = 0.0;
    distance.minimize(t, m, tol);
    if (!box.holds(t)) return false;
    m = distance.evaluate(t);
    return tol > std::sqrt(m);
}

bool usableRequest(const KvGeNewtonRequest& r, const NmVector& t) noexcept {
    const int d = r.dimension;
    if (d < 2 || d > 3 || t.size() < 2 || !r.first || !r.first->curve()) return false;
    if (r.segmentMode)
        return r.segmentStart && r.segmentEnd && r.segmentStart->size() >= d &&
               r.segmentEnd->size() >= d;
    return r.second && r.second->curve();
}

}  // namespace

void newtonStep(int order, const NmVector* d1, const NmVector* d2, NmVector& delta) {
    const int d = d1[0].size();
    if (order == 1) {
        NmMatrix m(d, 2);
        NmVector rhs(d);
        if (m.rows() == d && rhs.size() == d) {
            for (int i = 0; i < d; ++i) {
                m.at(i, 0) = d1[1][i];
                m.at(i, 1) = -d2[1][i];
                rhs[i] = d2[0][i] - d1[0][i];
            }
        }
        solveStep(m, rhs, d, delta);
        return;
    }

    const double tangentSquared = d1[1].dotProduct(d1[1]);
    if (tangentSquared < kVanishingTangent) {
        delta = NmVector(2, 0.0);
        return;
    }
    const double ratio = d1[1].dotProduct(d2[1]) / tangentSquared;
    NmMatrix m(2 * d, 2);
    NmVector rhs(2 * d);
    if (m.rows() == 2 * d && rhs.size() == 2 * d) {
        for (int i = 0; i < d; ++i) {
            m.at(i, 0) = ratio * d1[1][i];
            m.at(i, 1) = -d2[1][i];
            rhs[i] = d2[0][i] - d1[0][i];
            m.at(d + i, 0) = ratio * ratio * d1[2][i];
            m.at(d + i, 1) = -d2[2][i];
            rhs[d + i] = d2[1][i] - ratio * d1[1][i];
        }
    }
    solveStep(m, rhs, 2 * d, delta);
    // The unknown was the first parameter's step divided by the ratio.
    if (delta.size() == 2) delta[0] = ratio * delta[0];
}

namespace {

// The iteration; with mayHandOver false a swinging parameter ends it with
// failure instead of the distance minimisation.
bool newtonSearch(const KvGeNewtonRequest& r, int order, NmVector& t, bool mayHandOver) {
    if ((order != 1 && order != 2) || !usableRequest(r, t)) return false;
    const Box box = boxOf(r.range1, r.range2, r.segmentMode);
    if (!box.holds(t)) return false;
    KvGeImpPointOnCurve3d& e1 = *r.first;
    const int d = r.dimension;
    const double tol = r.tolerance;

    NmVector d1[3] = {NmVector(d), NmVector(d), NmVector(d)};
    NmVector d2[3] = {NmVector(d), NmVector(d), NmVector(d)};
    bool clampedLow[2] = {false, false};
    bool clampedHigh[2] = {false, false};

    for (int steps = 0;;) {
        // The first piece's values are copied out before the second is
        // evaluated, so the second evaluator may be the first itself.
        evaluatePiece(e1, t[0], order, d, d1);
        if (r.segmentMode)
            evaluateSegment(*r.segmentStart, *r.segmentEnd, t[1], d, d2);
        else
            evaluatePiece(*r.second, t[1], order, d, d2);

        const double g = std::max(d1[1].maxAbs(), d2[1].maxAbs());
        const double gap = maxAbsGap(d1[0], d2[0], d);
        if (gap < tol) {
            if (order == 1 || g < tol) return true;
            if (tangentRatiosNegligible(d1[1], d2[1], d, tol)) return true;
        }

        NmVector delta;
        newtonStep(order, d1, d2, delta);
        if (delta.size() != 2 || !isFinite(delta)) return false;

        // Steps that would move the points by a twentieth of the tolerance
        // are noise.
        const double negligible = g > 0.0 ? tol * 0.05 / g : kInfinity;
        for (int j = 0; j < 2; ++j)
            if (std::fabs(delta[j]) < negligible) delta[j] = 0.0;
        if (delta[0] == 0.0 && delta[1] == 0.0) return gap < 2.0 * tol;

        bool outward[2];
        for (int j = 0; j < 2; ++j)
            outward[j] = (t[j] == box.lo[j] && delta[j] < 0.0) ||
                         (t[j] == box.hi[j] && delta[j] > 0.0);
        if (outward[0] && (outward[1] || std::fabs(delta[1] / delta[0]) < kNegligibleRatio))
            return false;
        if (outward[1] && std::fabs(delta[0] / delta[1]) < kNegligibleRatio) return false;

        for (int j = 0; j < 2; ++j) {
            t[j] = t[j] + delta[j];
            if (t[j] < box.lo[j]) {
                t[j] = box.lo[j];
                clampedLow[j] = true;
            } else if (t[j] > box.hi[j]) {
                t[j] = box.hi[j];
                clampedHigh[j] = true;
            }
        }

        // A parameter swinging from end to end: Newton has no foothold here,
        // so let the distance of the two pieces decide.
        if ((clampedLow[0] && clampedHigh[0]) || (clampedLow[1] && clampedHigh[1])) {
            if (!mayHandOver) return false;
            if (r.segmentMode)
                return curveComesWithinSegment(e1, d, *r.segmentStart, *r.segmentEnd, r.range1, t,
                                               tol);
            return curvesComeWithin(e1, *r.second, r.range1, r.range2, t, tol);
        }

        if (++steps >= kNmMaxIterations) return false;
    }
}

// The minimiser stops when its parameters are good to about tol, which
// leaves a crossing some tol times the speed apart: Newton from there, kept
// only when it converges, settles whether the pieces really meet.
bool meetNear(const KvGeNewtonRequest& r, NmVector& t) {
    NmVector refined(t);
    if (refined.size() != t.size() || !newtonSearch(r, 1, refined, false)) return false;
    t = refined;
    return true;
}

}  // namespace

bool newtonIntersect(const KvGeNewtonRequest& request, int order, NmVector& t) {
    return newtonSearch(request, order, t, true);
}

bool newtonIntersectFirstOrder(const KvGeNewtonRequest& request, NmVector& t) {
    return newtonIntersect(request, 1, t);
}

bool newtonIntersectPolished(const KvGeNewtonRequest& request, NmVector& t) {
    if (!newtonIntersect(request, 1, t)) return false;
    NmVector polished(t);
    if (polished.size() == t.size() && newtonIntersect(request, 2, polished)) t = polished;
    return true;
}

bool curvesComeWithin(const KvGeImpPointOnCurve3d& e1, const KvGeImpPointOnCurve3d& e2,
                      const KvGeImpInterval& range1, const KvGeImpInterval& range2, NmVector& t,
                      double tol) {
    if (t.size() < 2 || !e1.curve() || !e2.curve()) return false;
    KvGePointOnCurvePair pair(e1, e2);
    if (!pair.copiesAreFaithful(e1, e2)) return false;
    if (comesWithin(&pair, &KvGePointOnCurvePair::squaredDistanceFunction,
                    &KvGePointOnCurvePair::squaredDistanceGradient, boxOf(range1, range2, false),
                    t, tol))
        return true;
    return meetNear({.first = &pair.first,
                     .second = &pair.second,
                     .dimension = 3,
                     .range1 = range1,
                     .range2 = range2,
                     .tolerance = tol},
                    t);
}

bool curveComesWithinSegment(const KvGeImpPointOnCurve3d& e1, int d, const NmVector& a,
                             const NmVector& b, const KvGeImpInterval& range1, NmVector& t,
                             double tol) {
    if (d < 2 || d > 3 || t.size() < 2 || !e1.curve() || a.size() < d || b.size() < d)
        return false;
    CurveAndSegment piece(e1, d, a, b);
    if (!KvGePointOnCurvePair::isFaithfulCopy(piece.curve, e1)) return false;
    if (comesWithin(&piece, &CurveAndSegment::squaredDistance,
                    &CurveAndSegment::squaredDistanceGradient, boxOf(range1, range1, true), t, tol))
        return true;
    return meetNear({.first = &piece.curve,
                     .dimension = d,
                     .segmentMode = true,
                     .segmentStart = &a,
                     .segmentEnd = &b,
                     .range1 = range1,
                     .tolerance = tol},
                    t);
}
