/*
 * Turns a NURBS curve into chains of points by forward differencing, span by span between its
 * distinct knots. build samples the curve at each breakpoint and takes each span's Taylor
 * coefficients and second-derivative bound; computeDifferences makes a step count and starting
 * differences from them for the current tolerance, and tessellateSpans then produces the points by
 * repeated addition. The coefficients are kept so that a new tolerance needs no access to the
 * source curve. Breakpoints are stored divided by their weights, differences and coefficients in
 * homogeneous form, so code that combines them multiplies the weight back in first.
 */
#include "kernel/splines/nurbs/KvGeImpDiscreteSpline3d.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/splines/nurbs/KvGeEvalDataNurbCrv.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"

// ----------------------------------------------------------- construction

KvGeImpDiscreteSpline3d::KvGeImpDiscreteSpline3d(const KvGeImpNurbCurve3d& curve,
                                                 double tolerance) {
    setEntityType(KvGeEntityType::kDiscreteSpline3d);
    build(curve, tolerance);
}

KvGeImpDiscreteSpline3d::KvGeImpDiscreteSpline3d(int degree, const KvGeKnotVector& knots,
                                                 const KvGePoint3dArray& controlPoints,
                                                 const KvGeDoubleArray& weights, bool isPeriodic,
                                                 double tolerance) {
    setEntityType(KvGeEntityType::kDiscreteSpline3d);
    // The temporary curve is needed only while build runs; the tables copied out of it stand on
    // their own afterwards.
    const KvGeImpNurbCurve3d curve(degree, knots, controlPoints, weights, isPeriodic);
    build(curve, tolerance);
}

KvGeImpDiscreteSpline3d::KvGeImpDiscreteSpline3d(int degree, const KvGeKnotVector& knots,
                                                 const KvGePoint3dArray& controlPoints,
                                                 bool isPeriodic, double tolerance) {
    setEntityType(KvGeEntityType::kDiscreteSpline3d);
    const KvGeImpNurbCurve3d curve(degree, knots, controlPoints, isPeriodic);
    build(curve, tolerance);
}

KvGeImpDiscreteSpline3d::KvGeImpDiscreteSpline3d(const KvGeImpDiscreteSpline3d& other) noexcept
    : KvGeImpSplineEnt3d(other),
      mDegree(other.mDegree),
      mBreakpoints(other.mBreakpoints),
      mDimension(other.mDimension),
      mTolerance(other.mTolerance),
      mSteps(other.mSteps),
      mBreakpointWeights(other.mBreakpointWeights),
      mBounds(other.mBounds),
      mDifferences(other.mDifferences),
      mWeightDifferences(other.mWeightDifferences),
      mCoefficients(other.mCoefficients) {}

KvGeImpDiscreteSpline3d& KvGeImpDiscreteSpline3d::operator=(const KvGeImpDiscreteSpline3d& other) {
    if (this == &other) return *this;
    KvGeImpSplineEnt3d::operator=(other);
    mDegree = other.mDegree;
    mBreakpoints = other.mBreakpoints;
    mDimension = other.mDimension;
    mTolerance = other.mTolerance;
    mSteps = other.mSteps;
    mBreakpointWeights = other.mBreakpointWeights;
    mBounds = other.mBounds;
    mDifferences = other.mDifferences;
    mWeightDifferences = other.mWeightDifferences;
    mCoefficients = other.mCoefficients;
    notifyModified();
    return *this;
}

int KvGeImpDiscreteSpline3d::coefficientsPerSpan() const noexcept {
    // One table per coordinate, three for a polynomial curve and a fourth for the weight of a
    // rational one. Spans lie back to back, so the block of span i starts at i times this number.
    return mDimension * KvGeEvalDataNurbCrv::differenceTableSize(mDegree);
}

void KvGeImpDiscreteSpline3d::build(const KvGeImpNurbCurve3d& curve, double tolerance) {
    mTolerance = tolerance;
    mDegree = curve.degree();
    const bool rational = curve.isRational();
    mDimension = rational ? 4 : 3;
    setFlags(static_cast<std::uint16_t>(kRationalKnown | (rational ? kRational : 0)));
    // The negated comparison refuses a NaN tolerance too. Degree, dimension and flags are already
    // set here, but without control points numSpans answers 0.
    if (!(tolerance > 0.0) || !std::isfinite(tolerance) || curve.numKnots() == 0) return;
    KvGeDoubleArray breaks;
    curve.knots().getDistinctKnots(breaks);
    const int n = breaks.length();
    if (n < 2) return;
    const int size = coefficientsPerSpan();
    mKnots = breaks;
    mControlPoints.setLogicalLength(n);
    mSteps.setLogicalLength(n - 1);
    mBounds.setLogicalLength(n - 1);
    mCoefficients.setLogicalLength((n - 1) * size);
    if (rational) mBreakpointWeights.setLogicalLength(n);
    // The lengths are read back because a failed allocation shows only there. numSpans counts the
    // control points, so clearing them leaves a spline without spans instead of one with
    // half-filled tables.
    if (mKnots.length() != n || mControlPoints.length() != n || mSteps.length() != n - 1 ||
        mBounds.length() != n - 1 || mCoefficients.length() != (n - 1) * size ||
        (rational && mBreakpointWeights.length() != n)) {
        mKnots.setLogicalLength(0);
        mControlPoints.setLogicalLength(0);
        return;
    }
    const_cast<KvGeImpNurbCurve3d&>(curve).setEvaluationMode(1);
    // Each pass handles a breakpoint together with the span that starts there. The last breakpoint
    // starts none and is added after the loop: knots 0, 1, 3 give the spans [0, 1] and [1, 3] here
    // and the point at 3 below.
    for (int i = 0; i + 1 < n; ++i) {
        const double a = breaks[i];
        double w = 1.0;
        mControlPoints[i] = curve.evalPointAt(a, &w);
        if (rational) mBreakpointWeights[i] = w;
        // Earlier spans may be filled already when a later one finds no evaluator, so the whole
        // definition is withdrawn, not just this span.
        KvGeEvalDataNurbCrv* evaluator = curve.locateSpan(curve.spanParam(a));
        if (!evaluator) {
            mKnots.setLogicalLength(0);
            mControlPoints.setLogicalLength(0);
            return;
        }
        // The expansion is about the span's own start, so its variable runs from 0 to the span
        // length. computeDifferences relies on this when it puts the step h straight into the
        // polynomial.
        evaluator->taylorCoefficients(a, mCoefficients.asArrayPtr() + i * size);
        mBounds[i] = evaluator->secondDerivBound(breaks[i + 1] - a);
    }
    double w = 1.0;
    mControlPoints[n - 1] = curve.evalPointAt(breaks[n - 1], &w);
    if (rational) mBreakpointWeights[n - 1] = w;
    mBreakpoints = n;
    mInterval.set(breaks[0], breaks[n - 1]);
    computeDifferences();
}

// Works from the stored tables alone, so setTolerance can run it again at any time. The control
// points must be in place first, as numSpans counts them. The difference of order j of span i
// lands at i * p + j - 1.
void KvGeImpDiscreteSpline3d::computeDifferences() {
    const int spans = numSpans();
    const int p = mDegree;
    const int size = KvGeEvalDataNurbCrv::differenceTableSize(p);
    const bool rational = mDimension == 4;
    mDifferences.setLogicalLength(spans * p);
    mWeightDifferences.setLogicalLength(rational ? spans * p : 0);
    if (mDifferences.length() != spans * p ||
        (rational && mWeightDifferences.length() != spans * p))
        return;
    for (int i = 0; i < spans; ++i) {
        const double delta = mKnots[i + 1] - mKnots[i];
        const double a = delta * mBounds[i];
        // The count is the root of delta times the bound over the tolerance, plus one, capped at
        // kMaxSteps where that ratio passes 1000 squared. With delta 100, bound 4 and tolerance
        // 0.01 the ratio is 40000 and gives 201 steps; the check below then asks for ceil(100 ·
        // sqrt(4 / 0.08)) = 708, which wins.
        int steps = 1;
        if (a > mTolerance * 1000.0 * 1000.0) {
            steps = kMaxSteps;
        } else if (a > mTolerance) {
            steps = static_cast<int>(std::floor(std::sqrt(a / mTolerance))) + 1;
        }
        // The chord of a step h strays up to h²·bound/8 from the curve: long
        // spans need more steps than their product with the bound tells.
        const double needed = std::ceil(delta * std::sqrt(mBounds[i] / (8.0 * mTolerance)));
        if (needed > steps) steps = static_cast<int>(std::min<double>(needed, kMaxSteps));
        mSteps[i] = steps;
        const double h = delta / steps;
        const double* table = mCoefficients.asArrayPtr() + i * coefficientsPerSpan();
        for (int k = 0; k < mDimension; ++k) {
            // Row j holds the entries for the powers j to p, so each row is one shorter than the
            // last. For degree 3 the rows start at offsets 0, 3 and 5, and one coordinate fills 6
            // entries.
            int offset = 0;
            for (int j = 1; j <= p; ++j) {
                // Horner in h over the powers j..p, then h^j.
                const double* row = table + k * size + offset;
                double value = row[p - j];
                for (int m = p - 1; m >= j; --m) value = value * h + row[m - j];
                value *= std::pow(h, j);
                if (k < 3)
                    mDifferences[i * p + j - 1][k] = value;
                else
                    mWeightDifferences[i * p + j - 1] = value;
                offset += p - j + 1;
            }
        }
    }
    notifyModified();
}

void KvGeImpDiscreteSpline3d::setTolerance(double tolerance) {
    if (!(tolerance > 0.0) || !std::isfinite(tolerance)) return;
    const bool recompute = tolerance < mTolerance || tolerance > 2.0 * mTolerance;
    // Stored before the recomputation, because computeDifferences reads the member. Without a
    // recomputation the old step counts stay, which are finer than the larger tolerance asks for.
    mTolerance = tolerance;
    if (recompute) computeDifferences();
    notifyModified();
}

// ------------------------------------------------------------ tessellation

int KvGeImpDiscreteSpline3d::numTessellationPoints() const noexcept {
    return numTessellationPoints(0, numSpans() - 1);
}

int KvGeImpDiscreteSpline3d::numTessellationPoints(int first, int last) const noexcept {
    first = std::max(first, 0);
    last = std::min(last, numSpans() - 1);
    if (first > last) return 0;
    // Each span counts its start and its inner points, as many as it has steps, and the extra one
    // is the end of the last span. Two spans of 3 and 5 steps give 9 points, the number
    // tessellateSpans writes.
    int count = 1;
    for (int i = first; i <= last; ++i) count += mSteps[i];
    return count;
}

int KvGeImpDiscreteSpline3d::tessellate(KvGePoint3dArray& out) const {
    return tessellateSpans(0, numSpans() - 1, out);
}

int KvGeImpDiscreteSpline3d::tessellateSpans(int first, int last, KvGePoint3dArray& out) const {
    out.setLogicalLength(0);
    first = std::max(first, 0);
    last = std::min(last, numSpans() - 1);
    const int p = mDegree;
    // Differences of the wrong length mean their storage could not be had, and then no points are
    // written at all.
    if (first > last || mDifferences.length() != numSpans() * p) return 0;
    const bool rational = mDimension == 4;
    // Room for the running differences of one point, so the degree may not exceed
    // kvGeNurbsMaxDegree.
    KvGeVector3d work[kvGeNurbsMaxDegree];
    double weightWork[kvGeNurbsMaxDegree];
    for (int i = first; i <= last; ++i) {
        const double w0 = rational ? mBreakpointWeights[i] : 1.0;
        // The differences belong to the weighted point, so the stored breakpoint is multiplied by
        // its weight before they are added to it.
        KvGeVector3d value = (mControlPoints[i] - KvGePoint3d()) * w0;
        double w = w0;
        for (int j = 0; j < p; ++j) {
            work[j] = mDifferences[i * p + j];
            weightWork[j] = rational ? mWeightDifferences[i * p + j] : 0.0;
        }
        // Every span restarts from its stored breakpoint, so rounding from the additions does not
        // carry over and neighbouring spans meet exactly.
        out.append(mControlPoints[i]);
        for (int step = 1; step < mSteps[i]; ++step) {
            value += work[0];
            w += weightWork[0];
            // The order must ascend, since work[j] needs the old value of work[j + 1]. For t² with
            // h = 1 the differences start at 1 and 2; the value then runs 0, 1, 4 while work[0]
            // runs 1, 3, 5.
            for (int j = 0; j + 1 < p; ++j) {
                work[j] += work[j + 1];
                weightWork[j] += weightWork[j + 1];
            }
            out.append(KvGePoint3d() + value / w);
        }
    }
    out.append(mControlPoints[last + 1]);
    return out.length();
}

// ------------------------------------------------------- entity interface

bool KvGeImpDiscreteSpline3d::isKindOf(int code, bool asPublic) const {
    if (code == (asPublic ? type(true) : KvGeEntityType::kDiscreteSpline3d)) return true;
    return KvGeImpSplineEnt3d::isKindOf(code, asPublic);
}

int KvGeImpDiscreteSpline3d::type(bool asPublic) const {
    return asPublic ? publicType() : KvGeEntityType::kDiscreteSpline3d;
}

KvGeImpObject* KvGeImpDiscreteSpline3d::copyNear(const void* neighbour) const {
    return new (KvGeImpDiscreteSpline3d::allocTag(), neighbour) KvGeImpDiscreteSpline3d(*this);
}

KvGeImpObject* KvGeImpDiscreteSpline3d::copy() const { return new KvGeImpDiscreteSpline3d(*this); }

KvGeImpEntity3d& KvGeImpDiscreteSpline3d::transformBy(const KvGeMatrix3d& xform) {
    const bool rational = mDimension == 4;
    // Homogeneous values map by the whole matrix, differences of points of
    // a polynomial curve by its linear part (translations cancel in them).
    const auto homogeneous = [&](KvGeVector3d& v, double& w) {
        // The copy is needed because v is overwritten row by row while later rows still read the
        // old coordinates. The weight is replaced last, as the rows above use it too.
        const KvGeVector3d x = v;
        for (int r = 0; r < 3; ++r)
            v[r] = xform.entry[r][0] * x.x + xform.entry[r][1] * x.y + xform.entry[r][2] * x.z +
                   (rational ? xform.entry[r][3] * w : 0.0);
        if (rational)
            w = xform.entry[3][0] * x.x + xform.entry[3][1] * x.y + xform.entry[3][2] * x.z +
                xform.entry[3][3] * w;
    };
    // In a rational curve a translation does reach the differences: moving by 10 adds 10 times the
    // weight difference to the coordinate's difference.
    for (int i = 0; i < mDifferences.length(); ++i) {
        double w = rational ? mWeightDifferences[i] : 0.0;
        homogeneous(mDifferences[i], w);
        if (rational) mWeightDifferences[i] = w;
    }
    const int size = KvGeEvalDataNurbCrv::differenceTableSize(mDegree);
    for (int i = 0; i < numSpans(); ++i) {
        double* table = mCoefficients.asArrayPtr() + i * coefficientsPerSpan();
        for (int e = 0; e < size; ++e) {
            // The same entry of the next coordinate lies one table size further on, so the four
            // parts of a homogeneous coefficient are gathered, mapped and scattered again.
            KvGeVector3d v(table[e], table[size + e], table[2 * size + e]);
            double w = rational ? table[3 * size + e] : 0.0;
            homogeneous(v, w);
            for (int k = 0; k < 3; ++k) table[k * size + e] = v[k];
            if (rational) table[3 * size + e] = w;
        }
    }
    for (int i = 0; i < mControlPoints.length(); ++i) {
        if (rational && i < mBreakpointWeights.length()) {
            // Breakpoints are stored divided, so they are weighted for the map and divided by the
            // new weight afterwards.
            KvGeVector3d v = (mControlPoints[i] - KvGePoint3d()) * mBreakpointWeights[i];
            double w = mBreakpointWeights[i];
            homogeneous(v, w);
            mControlPoints[i] = KvGePoint3d() + v / w;
            mBreakpointWeights[i] = w;
        } else {
            mControlPoints[i].transformBy(xform);
        }
    }
    invalidateShapeCache();
    notifyTransformed(xform);
    return *this;
}

KvGeImpEntity3d& KvGeImpDiscreteSpline3d::translateBy(const KvGeVector3d& v) {
    // There is no shortcut that moves only the breakpoints, because the homogeneous differences of
    // a rational curve change under a translation as well.
    return transformBy(KvGeMatrix3d::translation(v));
}

// -------------------------------------------------------- curve interface

KvGeImpEntity3d* KvGeImpDiscreteSpline3d::project(const KvGeImpPlanarEnt& plane,
                                                  const KvGeVector3d& direction,
                                                  const KvGeTol&) const {
    // The copy carries its differences and step counts along, so the image has as many points per
    // span as this spline and nothing is sampled again.
    auto* image = static_cast<KvGeImpDiscreteSpline3d*>(copyNear(this));
    if (!image) return nullptr;
    const KvGePlane carrier(plane.pointOnPlane(), plane.normal());
    image->transformBy(KvGeMatrix3d::projection(carrier, direction));
    return image;
}

void KvGeImpDiscreteSpline3d::split(double, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const {
    // This spline cannot be split, and both results come back null for the caller to test.
    first = second = nullptr;
}

KvGePoint3d KvGeImpDiscreteSpline3d::evalPoint(double) const { return KvGePoint3d(); }

void KvGeImpDiscreteSpline3d::fillEvalRecord(int, CurveEvalRecord&, bool) const {}

KvGePoint3d KvGeImpDiscreteSpline3d::startPoint() const {
    // Breakpoints are stored as true points, already divided by their weights, so the ends need no
    // evaluation.
    return mControlPoints.isEmpty() ? KvGePoint3d() : mControlPoints.first();
}

KvGePoint3d KvGeImpDiscreteSpline3d::endPoint() const {
    return mControlPoints.isEmpty() ? KvGePoint3d() : mControlPoints.last();
}

bool KvGeImpDiscreteSpline3d::refreshKnots() {
    notifyModified();
    return true;
}
