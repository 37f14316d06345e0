// Measures of the NURBS curve: sampling, bound blocks, length, parameter at
// length, closest points and the point-on-curve test.
#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeFit.h"
#include "kernel/foundation/NmFunc.h"
#include "kernel/splines/nurbs/KvGeEvalDataNurbCrv.h"
#include "kernel/splines/nurbs/KvGeEvalDataPolyline.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"

namespace {

// Returned by length and paramAtLength for input that is not finite.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Halvings of a sampled piece before its chord is taken as it stands.
constexpr int kMaxSampleDepth = 16;
// Spans closer than this fraction of the point tolerance are one.
constexpr double kSpanGap = 0.25;
// Divides a span's parameter length to give the chord tolerance of its samples. It is not a number
// of samples, which depends on the order and on how far the curve bends.
constexpr double kSpanSamples = 91.0;

// The samples are scanned in place as one array of coordinates.
static_assert(sizeof(KvGePoint3d) == 3 * sizeof(double));

// Presents an integrand back to front: with sum = a + b, u = a reads the speed at b. The integral
// from a to b stays the same, but what happens near a now lies near b.
struct ReflectedSpeed {
    const NmFunc* speed;
    double sum;
};

double reflected(void* data, double u) {
    const auto* r = static_cast<const ReflectedSpeed*>(data);
    return r->speed->evaluate(r->sum - u);
}

}  // namespace

// ------------------------------------------------------------- sampling

void KvGeImpNurbCurve3d::spanBreaks(double from, double to, KvGeDoubleArray& breaks) const {
    // Gives from, the knots strictly between and to, in ascending order; from must not exceed to.
    // Repeated knots collapse because each has to pass the last kept one by the gap. With both
    // ends equal a single value comes out, and loops over pairs of breaks do nothing. Knots are
    // taken as stored, without wrapping.
    breaks.setLogicalLength(0);
    const double gap = kSpanGap * kvGeGlobalTol.pointTolerance();
    double last = from;
    breaks.append(from);
    for (int i = 0; i < mKnots.length(); ++i) {
        const double k = mKnots[i];
        // The last kept knot moves on only when append reports an index, that is, when the knot
        // was really stored.
        if (k > last + gap && k < to - gap && breaks.append(k) >= 0) last = k;
    }
    if (to > from) breaks.append(to);
}

void KvGeImpNurbCurve3d::sampleSpan(double a, double b, double chordTol, int minimum,
                                    KvGePoint3dArray& points, KvGeDoubleArray& parameters) const {
    // Appends only the end of each piece, so the caller must have stored the point at a;
    // consecutive spans then share their joint without a duplicate. The minimum guards against an
    // S-shaped piece whose middle happens to lie on its chord and would pass the test at once.
    const int pieces = std::max(minimum, 1);
    // Depth-first halving of each piece while its middle strays from the chord.
    struct Piece {
        double t0, t1;
        KvGePoint3d p0, p1;
        int depth;
    };
    // A split takes one piece off and puts two on, so at most kMaxSampleDepth + 1 = 17 are pending
    // and the array cannot overflow.
    Piece stack[kMaxSampleDepth + 2];
    double t0 = a;
    KvGePoint3d p0 = evalPoint(a);
    for (int i = 1; i <= pieces; ++i) {
        // The last piece ends at b itself, so rounding cannot leave the span short.
        const double t1 = i == pieces ? b : a + (b - a) * i / pieces;
        const KvGePoint3d p1 = evalPoint(t1);
        int top = 0;
        stack[top++] = {t0, t1, p0, p1, 0};
        while (top > 0) {
            const Piece piece = stack[--top];
            const double tm = (piece.t0 + piece.t1) / 2.0;
            const KvGePoint3d pm = evalPoint(tm);
            const KvGePoint3d chord = piece.p0 + 0.5 * (piece.p1 - piece.p0);
            // The comparisons with t0 and t1 end the halving once no double lies between them. The
            // negated distance test treats NaN as too far, so such a piece is halved until the
            // depth limit stops it.
            if (piece.depth < kMaxSampleDepth && tm > piece.t0 && tm < piece.t1 &&
                !(pm.distanceTo(chord) <= chordTol)) {
                // The second half goes first so that the first comes out first.
                stack[top++] = {tm, piece.t1, pm, piece.p1, piece.depth + 1};
                stack[top++] = {piece.t0, tm, piece.p0, pm, piece.depth + 1};
                continue;
            }
            points.append(piece.p1);
            parameters.append(piece.t1);
        }
        t0 = t1;
        p0 = p1;
    }
}

// Returns the chord tolerance so that callers can widen their searches by the error of the
// polyline. A span from 0 to 9.1 gives 0.1; a cubic starts from 8 pieces and so has at least 9
// samples.
double KvGeImpNurbCurve3d::spanSamples(double u, double v, KvGePoint3dArray& samples,
                                       KvGeDoubleArray& params) const {
    // A chord tolerance proportional to the span's parameter length, and
    // enough samples for the span's polynomial whatever its scale.
    const double chord = (v - u) / kSpanSamples;
    samples.setLogicalLength(0);
    params.setLogicalLength(0);
    samples.append(evalPoint(u));
    params.append(u);
    sampleSpan(u, v, chord, 2 * order(), samples, params);
    return chord;
}

void KvGeImpNurbCurve3d::samplePoints(double from, double to, double chordTol,
                                      KvGeImpPointOnCurve3d& pointOnCurve, KvGePoint3dArray& points,
                                      KvGeDoubleArray& parameters,
                                      KvGeVector3dArray* firstDerivatives,
                                      KvGeVector3dArray* secondDerivatives) const {
    // Changes the curve's evaluation setting although the method is const.
    const_cast<KvGeImpNurbCurve3d*>(this)->setEvaluationMode(1);
    pointOnCurve.setCurve(this);
    // The lists are cleared ahead of the checks, so unusable input yields empty lists and not old
    // contents.
    points.setLogicalLength(0);
    parameters.setLogicalLength(0);
    if (firstDerivatives) firstDerivatives->setLogicalLength(0);
    if (secondDerivatives) secondDerivatives->setLogicalLength(0);
    if (!hasDefinition() || !std::isfinite(from) || !std::isfinite(to)) return;
    const bool reversed = from > to;
    const double lo = std::min(from, to);
    const double hi = std::max(from, to);
    // A tolerance that is no tolerance halves to the depth limit everywhere.
    const double tol = chordTol > 0.0 && std::isfinite(chordTol) ? chordTol : 0.0;
    points.append(evalPoint(lo));
    parameters.append(lo);
    KvGeDoubleArray breaks;
    spanBreaks(lo, hi, breaks);
    for (int i = 0; i + 1 < breaks.length(); ++i)
        sampleSpan(breaks[i], breaks[i + 1], tol, std::max(mDegree, 1), points, parameters);
    // Sampling ran upwards. Turning the lists round before the derivatives are taken keeps all
    // lists in step; the derivatives remain those by the curve's own parameter, with no change of
    // sign.
    if (reversed) {
        points.reverse();
        parameters.reverse();
    }
    if (firstDerivatives || secondDerivatives) {
        KvGeVector3d derivatives[2];
        for (int i = 0; i < parameters.length(); ++i) {
            evalDerivs(parameters[i], 2, derivatives, nullptr);
            if (firstDerivatives) firstDerivatives->append(derivatives[0]);
            if (secondDerivatives) secondDerivatives->append(derivatives[1]);
        }
    }
}

// Span s depends on control points s - p to s, so spans 3 to 5 of a cubic need points 0 to 5. The
// weight is divided out before comparing, and the hull property holds for positive weights. When
// nothing is found, low and high are left untouched.
bool KvGeImpNurbCurve3d::hullBox(int firstSpan, int lastSpan, KvGePoint3d& low,
                                 KvGePoint3d& high) const {
    // By the convex hull property the control points of the spans hold the
    // curve over them.
    const int distinct = distinctPoints();
    bool any = false;
    for (int i = firstSpan - mDegree; i <= lastSpan; ++i) {
        int s = i;
        if (isPeriodicForm()) s = ((s % distinct) + distinct) % distinct;
        if (s < 0 || s >= mControlPoints.length()) continue;
        const KvGePoint3d p = euclideanAt(s);
        if (!any) {
            low = high = p;
            any = true;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    return any;
}

// The block encloses control points and not the curve itself, so it may be larger than the curve
// needs. Whole spans count even if the range covers only part of one. Without any point the result
// is returned as it came.
KvGeImpBoundBlock3d& KvGeImpNurbCurve3d::boundBlock(KvGeImpBoundBlock3d& result, int,
                                                    const KvGeImpInterval& range,
                                                    bool oriented) const {
    if (!hasDefinition()) return result;
    double lo = startParam();
    double hi = endParam();
    if (range.isBoundedBelow()) lo = std::max(lo, range.lowerBound());
    if (range.isBoundedAbove()) hi = std::min(hi, range.upperBound());
    if (lo > hi) std::swap(lo, hi);
    const int first = knotSpan(spanParam(lo));
    const int last = knotSpan(spanParam(hi));
    if (!oriented) {
        KvGePoint3d low, high;
        if (!hullBox(first, last, low, high)) return result;
        return result.set(low, high).expandBy(1e-8);
    }
    KvGePoint3dArray hull;
    const int distinct = distinctPoints();
    for (int i = first - mDegree; i <= last; ++i) {
        int s = i;
        if (isPeriodicForm()) s = ((s % distinct) + distinct) % distinct;
        if (s >= 0 && s < mControlPoints.length()) hull.append(euclideanAt(s));
    }
    if (hull.isEmpty()) return result;
    return result.setToPointSet(hull, kvGeGlobalTol.pointTolerance()).expandBy(1e-8);
}

// ---------------------------------------------------------------- length

double KvGeImpNurbCurve3d::speedAt(double t) const {
    KvGeVector3d derivative[1];
    evalDerivs(t, 1, derivative, nullptr);
    return derivative[0].length();
}

// Integrates the speed span by span, because derivatives may jump at knots and Romberg's
// extrapolation needs a smooth integrand. Expects lo not above hi; tol applies to each
// integration, not to the sum.
double KvGeImpNurbCurve3d::arcLength(double lo, double hi, double tol) const {
    struct Speed {
        const KvGeImpNurbCurve3d* curve;
    } data{this};
    const NmFunc speed(&data,
                       [](void* d, double t) { return static_cast<Speed*>(d)->curve->speedAt(t); });
    const auto romberg = [&](double a, double b) {
        if (!(b > a)) return 0.0;
        double value = 0.0;
        if (speed.integrateRomberg(a, b, tol, value)) return value;
        // Romberg gave up: the adaptive rule takes over.
        double error = 0.0;
        double failPoint = 0.0;
        speed.integrate(a, b, value, tol / (b - a + 1.0), error, failPoint);
        return value;
    };
    const int k = mKnots.length();
    const double delta = mKnots.tolerance();
    const int n = mWeights.length();
    // A rational end span whose end weight is tiny beside its neighbour's
    // runs almost all of its length near that end: pieces from there.
    double r = 1.0;
    double o = 1.0;
    if (n >= 3) {
        r = mWeights[0] / mWeights[1];
        o = mWeights[n - 1] / mWeights[n - 2];
    }
    // The special treatment needs a weight ratio below 0.1 and a range that reaches near that end:
    // with r = 0.01, lo must lie within 0.21 of the first knot. Otherwise the ratio is set to 1
    // and the span is integrated like the others.
    if (r > 0.1 || lo > mKnots[0] + 21.0 * r) r = 1.0;
    if (o > 0.1 || hi < mKnots[k - 1] - 21.0 * o) o = 1.0;
    // The span behind the repeated first knot. For 0 0 0 0 1 1 1 1 this is 4 - 1 = 3, and the end
    // span is 8 - 4 - 1 = 3 as well, so one span can be both.
    const int startSpan = r < 0.1 ? mKnots.multiplicityAt(0) - 1 : -1;
    const int endSpan = o < 0.1 ? k - mKnots.multiplicityAt(k - 1) - 1 : -1;
    const auto fromStart = [&](double a, double b, double first) {
        // The mirror puts the light start at b, where fromEnd has its light end too, so one
        // piecewise routine serves both.
        ReflectedSpeed mirrored{&speed, a + b};
        const NmFunc flipped(&mirrored, reflected);
        double value = 0.0;
        flipped.integratePiecewise(a, b, first, 1, value, 12, tol);
        return value;
    };
    const auto fromEnd = [&](double a, double b, double first) {
        double value = 0.0;
        speed.integratePiecewise(a, b, first, 1, value, 12, tol);
        return value;
    };
    // The non-empty spans; the first and last also take what lies beyond
    // the knot range, where the end polynomials carry on.
    int firstSpan = -1;
    int lastSpan = -1;
    // An open curve's outer p spans at each end lie outside its range: 9 knots of degree 3 leave
    // spans 3 and 4. In periodic form every span counts.
    const int spanLo = isPeriodicForm() ? 0 : mDegree;
    const int spanHi = isPeriodicForm() ? k - 2 : k - mDegree - 2;
    for (int i = spanLo; i <= spanHi; ++i) {
        if (mKnots[i + 1] - mKnots[i] < delta) continue;
        if (firstSpan < 0) firstSpan = i;
        lastSpan = i;
    }
    if (firstSpan < 0) return 0.0;
    double sum = 0.0;
    for (int i = firstSpan; i <= lastSpan; ++i) {
        const double ki = i == firstSpan ? std::min(lo, mKnots[i]) : mKnots[i];
        const double kj = i == lastSpan ? std::max(hi, mKnots[i + 1]) : mKnots[i + 1];
        if (kj - ki < delta || kj <= lo) continue;
        if (ki > hi) break;
        const double b = std::max(lo, ki);
        const double c = std::min(hi, kj);
        if (!(c > b)) continue;
        if (i == startSpan && i == endSpan) {
            // Cut in the middle so that each half is graded towards its own light end.
            const double m = (b + c) / 2.0;
            sum += fromStart(b, m, r) + fromEnd(m, c, o);
        } else if (i == startSpan) {
            sum += fromStart(b, c, r);
        } else if (i == endSpan) {
            sum += fromEnd(b, c, o);
        } else if (std::fabs(hi - mKnots[k - 1]) < delta && std::fabs(c - hi) < delta &&
                   c - delta > b) {
            // At the end of the knots the integration stops delta short, and the remaining sliver
            // counts as speed times width, so the last knot itself is not evaluated.
            sum += romberg(b, c - delta) + speedAt(c - delta) * delta;
        } else {
            sum += romberg(b, c);
        }
    }
    return std::fabs(sum);
}

// The result is signed: negative when from lies above to. Non-finite parameters give NaN, and a
// curve without definition gives 0.
double KvGeImpNurbCurve3d::length(double from, double to, double tol) const {
    if (!std::isfinite(from) || !std::isfinite(to)) return kNaN;
    if (!hasDefinition() || from == to) return 0.0;
    double lo = std::min(from, to);
    double hi = std::max(from, to);
    double total = 0.0;
    if (isPeriodicForm()) {
        // Whole periods and the wrapped rest, each inside the knot range.
        const double k0 = mKnots.startParam();
        const double k1 = mKnots.endParam();
        const double period = k1 - k0;
        // Brings lo into the base period and moves hi along with it. On a period of 0 to 10, from
        // 8 to 23 needs no shift and holds one whole turn, which leaves hi at 13; the rest is then
        // 8 to 10 plus 0 to 3.
        const double turns = std::floor((lo - k0) / period);
        lo -= turns * period;
        hi -= turns * period;
        const double whole = std::floor((hi - lo) / period);
        if (whole >= 1.0) {
            total += whole * arcLength(k0, k1, tol);
            hi -= whole * period;
        }
        if (hi > k1) {
            total += arcLength(lo, k1, tol) + arcLength(k0, hi - period, tol);
        } else {
            total += arcLength(lo, hi, tol);
        }
    } else {
        total = arcLength(lo, hi, tol);
    }
    return from > to ? -total : total;
}

// Newton steps inside a bracket, with a bisection whenever they stall. A length beyond what the
// curve has on that side gives 0.0, as does an interrupt, so 0.0 need not be an answer; a length
// within tol of what there is gives the bound itself. A periodic curve offers one full period from
// datum.
double KvGeImpNurbCurve3d::paramAtLength(double datum, double length, bool forward,
                                         double tol) const {
    if (!std::isfinite(datum) || !std::isfinite(length) || !hasDefinition()) return kNaN;
    double lower;
    double upper;
    double period = 0.0;
    if (isPeriodic(period)) {
        lower = forward ? datum : datum - period;
        upper = forward ? datum + period : datum;
    } else {
        lower = mInterval.isBoundedBelow()
                    ? mInterval.lowerBound()
                    : (mInterval.isBoundedAbove() ? mInterval.upperBound() - 1e21 : -1e11);
        upper = mInterval.isBoundedAbove()
                    ? mInterval.upperBound()
                    : (mInterval.isBoundedBelow() ? mInterval.lowerBound() + 1e21 : 1e11);
    }
    const double available =
        forward ? this->length(datum, upper, tol) : this->length(lower, datum, tol);
    const double d = available - length;
    if (std::fabs(d) < tol) return forward ? upper : lower;
    if (d <= -tol) return 0.0;

    // The signed length from the target to t, negative while t falls short of it. At a constant
    // speed of 2 from datum 0 with length 6, s starts at -6, the step goes to t = 3 and adds 6,
    // and s is 0.
    double s = forward ? -length : length;
    double t = datum;
    double minimumWidth = 0.0;
    const auto signedLength = [&](double a, double b) { return this->length(a, b, tol); };
    for (int round = 0; round < 200; ++round) {
        int clamps = 0;
        for (int step = 0; step < 24; ++step) {
            if (std::fabs(s) < tol) return t;
            if (kvGeInterruptCheck()) return 0.0;
            const double v = speedAt(t);
            // With almost no speed the division below would throw the step far off, so the
            // bisection takes over.
            if ((upper - lower) * v < tol) break;
            double next = t - s / v;
            if (next < lower || next > upper) {
                next = std::clamp(next, lower, upper);
                // The third step that has to be pulled back into the bracket ends this run of
                // Newton steps.
                if (++clamps == 3) break;
            }
            s += signedLength(t, next);
            t = next;
        }
        if (std::fabs(s) < tol) return t;
        if (minimumWidth == 0.0)
            minimumWidth =
                upper - lower > tol ? this->length(lower, upper, 0.1) * tol / (upper - lower) : tol;
        if (upper - lower < minimumWidth) return t;
        const double x = (lower + upper) / 2.0;
        s += signedLength(t, x);
        // A non-negative s means that x is at or past the target, so the part above goes; the
        // target stays between lower and upper. The next round starts Newton from x.
        if (s >= 0.0)
            upper = x;
        else
            lower = x;
        t = x;
    }
    return t;
}

// --------------------------------------------------------- closest points

void KvGeImpNurbCurve3d::closestPointOnCurve(const KvGePoint3d& point,
                                             KvGeImpPointOnCurve3d& pointOnCurve,
                                             const KvGeTol& tol) const {
    // Candidates come in order of cost: the two ends, the span starts, then refined minima of
    // those spans the hull test cannot rule out. The best distance only falls, and a tie keeps the
    // earlier candidate. The answer is left in pointOnCurve; a point with a non-finite coordinate
    // gets the start parameter.
    const_cast<KvGeImpNurbCurve3d*>(this)->setEvaluationMode(1);
    pointOnCurve.setCurve(this);
    const double start = startParam();
    const double end = endParam();
    if (!hasDefinition() || !std::isfinite(point.x) || !std::isfinite(point.y) ||
        !std::isfinite(point.z)) {
        pointOnCurve.setParameter(start);
        return;
    }
    const double eps = tol.pointTolerance();
    double best = point.distanceTo(evalPoint(start));
    double bestParam = start;
    // The other end is a candidate of its own: a minimum there has no
    // perpendicular foot to be refined to.
    const double atEnd = point.distanceTo(evalPoint(end));
    if (atEnd < best) {
        best = atEnd;
        bestParam = end;
    }
    // The spans over the interval by knot index, those shorter than a
    // fraction of the point tolerance left to their neighbours' ends.
    const double gap = kSpanGap * kvGeGlobalTol.pointTolerance();
    const int firstSpan = knotSpan(spanParam(start));
    const int lastSpan = knotSpan(spanParam(end));
    const auto extent = [&](int s, double& u, double& v) {
        u = std::max(mKnots[s], start);
        v = std::min(mKnots[s + 1], end);
        return v - u > gap;
    };
    // The curve's points at the span starts bound the answer from the
    // outset, so that the hull test below passes over most spans. De Boor's
    // recurrence gives them without a Taylor form per span.
    if (KvGeEvalDataNurbCrv* evaluator = locateSpan(spanParam(start))) {
        // Begins at the second span, since the start of the first was measured above. One
        // evaluator is reloaded for each span.
        for (int s = firstSpan + 1; s <= lastSpan; ++s) {
            double u, v;
            if (!extent(s, u, v)) continue;
            loadSpanIndex(s, *evaluator);
            KvGePoint3d p;
            evaluator->deBoorPointAt(u, p, nullptr);
            const double distance = point.distanceTo(p);
            if (distance < best) {
                best = distance;
                bestParam = u;
            }
        }
    }
    KvGePoint3dArray samples;
    KvGeDoubleArray params;
    const double q[3] = {point.x, point.y, point.z};
    for (int s = firstSpan; s <= lastSpan; ++s) {
        double u, v;
        if (!extent(s, u, v)) continue;
        // A span whose hull is farther than the best so far holds nothing
        // nearer.
        KvGePoint3d low, high;
        if (!hullBox(s, s, low, high)) continue;
        // Per axis, how far the point lies outside the box: x = 5 against 1 to 3 gives 2, a
        // coordinate inside gives 0. The length is therefore a lower bound for the distance to the
        // span.
        KvGeVector3d outside;
        for (int k = 0; k < 3; ++k)
            outside[k] = std::max({low[k] - point[k], point[k] - high[k], 0.0});
        if (outside.length() > best) continue;

        const double chord = spanSamples(u, v, samples, params);
        // Storage that ran out may leave the two lists apart.
        const int count = std::min(samples.length(), params.length());
        if (count < 2) continue;
        // Is given the address of the samples, so they must not change while the polyline is in
        // use. The count check above ensures that there is a first element.
        const KvGeEvalDataPolyline polyline(3, count, &samples[0].x, false);
        int segment = 0;
        double fraction = 0.0;
        const double nearest = polyline.nearestSegment(q, segment, fraction, tol);
        // The curve may come closer than its polyline, so a span is passed over only if it loses
        // by more than the sampling margin. The negated form also drops a NaN distance.
        if (!(nearest < 2.0 * chord + 4.0 * eps + best)) continue;
        // Every local minimum of the segment distances near the nearest one
        // is refined: two feet may lie within the sampling error of each other.
        const double reach = nearest + 2.0 * chord + 4.0 * eps;
        double previous = -1.0;
        for (int j = 0; j + 1 < count; ++j) {
            double f = 0.0;
            const double dj = std::sqrt(KvGeEvalDataPolyline::segmentDistance(
                3, polyline.vertex(j), polyline.vertex(j + 1), q, f, tol));
            double dnext = std::numeric_limits<double>::infinity();
            if (j + 2 < count) {
                double g = 0.0;
                dnext = std::sqrt(KvGeEvalDataPolyline::segmentDistance(
                    3, polyline.vertex(j + 1), polyline.vertex(j + 2), q, g, tol));
            }
            // Equality is allowed on both sides so that a minimum at a vertex shared by two
            // segments is not lost; both are then refined. A negative previous marks the first
            // segment.
            const bool minimum = (previous < 0.0 || dj <= previous) && dj <= dnext;
            previous = dj;
            if (!minimum || dj > reach) continue;
            const double t = params[j] + f * (params[j + 1] - params[j]);
            // Reaches one segment further on each side where there is one, since the true foot may
            // lie just past the sampled segment.
            const KvGeImpInterval window(params[std::max(j - 1, 0)],
                                         params[std::min(j + 2, count - 1)], 1e-12);
            pointOnCurve.setParameter(t);
            closestPointCore(point, pointOnCurve, &window, tol);
            const double refined = pointOnCurve.point().distanceTo(point);
            // A refinement that ends no nearer is ignored, so it cannot spoil the answer.
            if (refined < best) {
                best = refined;
                bestParam = pointOnCurve.parameter();
            }
        }
    }
    pointOnCurve.setParameter(bestParam);
}

// Stops at the first hit, so where the curve passes through the point more than once, one of the
// parameters is reported. The parameter is written only on success.
bool KvGeImpNurbCurve3d::isOnWithParam(const KvGePoint3d& point, double& param,
                                       const KvGeTol& tol) const {
    if (!hasDefinition() || !std::isfinite(point.x) || !std::isfinite(point.y) ||
        !std::isfinite(point.z))
        return false;
    const_cast<KvGeImpNurbCurve3d*>(this)->setEvaluationMode(1);
    const double eps = tol.pointTolerance();
    KvGeDoubleArray breaks;
    spanBreaks(startParam(), endParam(), breaks);
    KvGePoint3dArray samples;
    KvGeDoubleArray params;
    KvGeImpPointOnCurve3d onCurve(this);
    const double q[3] = {point.x, point.y, point.z};
    for (int b = 0; b + 1 < breaks.length(); ++b) {
        const double u = breaks[b];
        const double v = breaks[b + 1];
        const double c = spanSamples(u, v, samples, params);
        // Storage that ran out may leave the two lists apart.
        const int count = std::min(samples.length(), params.length());
        if (count < 2) continue;
        const KvGeEvalDataPolyline polyline(3, count, &samples[0].x, false);
        // Candidates are gathered with this wide reach, which allows for the sampling error, and
        // are accepted only at the caller's own tolerance after refinement on the curve.
        const KvGeTol reach(2.0 * c + 4.0 * eps, tol.vectorTolerance());
        int state = -1;
        double fraction = 0.0;
        // The state starts at -1 and then holds the segment last delivered, so a candidate that
        // fails after refinement leads on to the next one.
        while (polyline.nextCandidateSegment(q, state, fraction, reach)) {
            const double t0 = params[state];
            const double t1 = params[state + 1];
            const KvGeImpInterval window(t0, t1, 1e-12);
            onCurve.setParameter(t0 + fraction * (t1 - t0));
            closestPointCore(point, onCurve, &window, tol);
            if (onCurve.point().isEqualTo(point, tol)) {
                param = onCurve.parameter();
                return true;
            }
        }
    }
    return false;
}
