/*
 * Judges values by returning a bool or a status, without changing them or keeping state between
 * calls. Small predicates for finite numbers, directions, angles and tolerances are the base, and
 * the checks for planes, ranges and knots are built from them. The NURBS check runs in a fixed
 * order: the shape of the definition first, then finite points, then finite weighted points, then
 * a bound on speed. The later steps divide by knot spans and weights and pair weights with points,
 * so they rely on the shape having passed.
 */
#include "kernel/io/KvGeFilerChecks.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeFinite.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector2d.h"
#include "kernel/foundation/KvGeVector2dArray.h"
#include "kernel/foundation/KvGeVector3d.h"
#include "kernel/foundation/KvGeVector3dArray.h"

namespace {

// Stops at the first element that fails; an empty array passes. The element type picks the
// isFinite overload, so a further array type needs an overload for its element too.
template <class Array>
bool eachFinite(const Array& values) noexcept {
    for (int i = 0; i < values.length(); ++i)
        if (!KvGeFilerChecks::isFinite(values[i])) return false;
    return true;
}

// Two finite factors can still overflow together: a coordinate of 1e200 under a weight of 1e200
// gives infinity.
bool weightedFinite(const KvGePoint2d& p, double w) noexcept {
    return std::isfinite(p.x * w) && std::isfinite(p.y * w);
}
bool weightedFinite(const KvGePoint3d& p, double w) noexcept {
    return std::isfinite(p.x * w) && std::isfinite(p.y * w) && std::isfinite(p.z * w);
}

// Zero or normal: a subnormal value divided by overflows, and its products
// vanish.
bool isNormalOrZero(double value) noexcept {
    return value == 0.0 || std::fpclassify(value) == FP_NORMAL;
}

// The knot-count forms of the curve's constructors, each with a parameter
// range that is not empty.
bool countsFit(int degree, bool periodic, const KvGeKnotVector& knots, int pointCount) noexcept {
    // Counts in long long: a hostile point count must not wrap the sum.
    const long long k = knots.length();
    const long long n = pointCount;
    // For degree 3 and 7 points this form has 11 knots. With 0,0,0,0,1,2,3,4,4,4,4 the range runs
    // from knots[3] = 0 to knots[7] = 4 and is not empty.
    if (k == n + degree + 1) return knots[degree] < knots[pointCount];
    // A periodic form needs a period whose last knot is not repeated.
    return periodic && (k == n || k == n + 1) && knots[knots.length() - 2] < knots[knots.length() - 1];
}

// The order of the tests matters. Once the point count is known to be at least degree + 1, thus at
// least 2, countsFit can index the second last knot of a periodic form without going below zero.
Kvex::ErrorStatus checkShape(int degree, bool periodic, const KvGeKnotVector& knots, int pointCount,
                             const KvGeDoubleArray& weights) noexcept {
    using Checks = KvGeFilerChecks;
    if (degree < 1 || degree > Checks::kMaxNurbsDegree) return Kvex::kInvalidData;
    if (pointCount < degree + 1) return Kvex::kInvalidData;
    // isKnotSequence accepts a tolerance of zero, which a curve definition may not have, hence the
    // extra test.
    if (!Checks::isKnotSequence(knots) || !(knots.tolerance() > 0.0)) return Kvex::kInvalidData;
    if (!countsFit(degree, periodic, knots, pointCount)) return Kvex::kInvalidData;
    // Counts equal knots in a row. At degree 3 four equal knots pass, and a fifth makes the run 5,
    // above degree + 1.
    int run = 1;
    for (int i = 0; i < knots.length(); ++i) {
        if (!isNormalOrZero(knots[i])) return Kvex::kInvalidData;
        if (i == 0) continue;
        // Two normal knots may lie a subnormal step apart, and the step may also overflow: from
        // -1e308 to 1e308 it is infinite. Both are refused here.
        if (!isNormalOrZero(knots[i] - knots[i - 1])) return Kvex::kInvalidData;
        run = knots[i] == knots[i - 1] ? run + 1 : 1;
        if (run > degree + 1) return Kvex::kInvalidData;
    }
    if (!weights.isEmpty()) {
        if (weights.length() != pointCount) return Kvex::kInvalidData;
        // The negated comparison also catches NaN; the class test then refuses infinite and
        // subnormal weights.
        for (int i = 0; i < weights.length(); ++i)
            if (!(weights[i] > 0.0) || std::fpclassify(weights[i]) != FP_NORMAL) return Kvex::kInvalidData;
    }
    return Kvex::kOk;
}

double largestCoordinate(const KvGePoint2d& p) noexcept { return std::fmax(std::fabs(p.x), std::fabs(p.y)); }
double largestCoordinate(const KvGePoint3d& p) noexcept {
    return std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
}

// A bound on the curve's first derivative. Each derivative of the
// homogeneous curve is a combination of the differences of its points over
// a span, at most degree times twice the largest over the narrowest span;
// the quotient rule takes that through the smallest weight. Any overflow on
// the way counts as beyond the bound.
template <class Points>
bool speedBounded(int degree, const KvGeKnotVector& knots, const Points& points,
                  const KvGeDoubleArray& weights) noexcept {
    // Repeated knots give steps of zero, which are skipped, as they are no spans to divide by. The
    // non-empty parameter range that countsFit demands means at least one positive step replaces
    // the infinity.
    double narrowest = std::numeric_limits<double>::infinity();
    for (int i = 1; i < knots.length(); ++i) {
        const double step = knots[i] - knots[i - 1];
        if (step > 0.0) narrowest = std::fmin(narrowest, step);
    }
    double largest = 0.0;
    for (int i = 0; i < points.length(); ++i) largest = std::fmax(largest, largestCoordinate(points[i]));
    double heaviest = 1.0;
    double lightest = 1.0;
    for (int i = 0; i < weights.length(); ++i) {
        // The first weight replaces the starting 1.0 instead of being compared with it. Otherwise
        // equal weights of 0.01 would give a ratio of 100 rather than 1. Without weights the ratio
        // stays 1.
        heaviest = i == 0 ? weights[i] : std::fmax(heaviest, weights[i]);
        lightest = i == 0 ? weights[i] : std::fmin(lightest, weights[i]);
    }
    // With degree 3, a narrowest span of 0.5, a largest coordinate of 10 and weights from 1 to 2,
    // reach is 12 and the bound is 2 * 12 * 10 * 2 = 480.
    const double reach = 2.0 * degree / narrowest;
    const double bound = 2.0 * reach * largest * (heaviest / lightest);
    // An infinite reach times points that are all zero gives NaN, which fails this comparison just
    // as infinity does.
    return bound <= KvGeFilerChecks::kMaxSpeed;
}

// Rational curves keep w·P: that product must be finite too.
template <class Points>
Kvex::ErrorStatus checkDefinition(int degree, bool periodic, const KvGeKnotVector& knots, const Points& points,
                                  const KvGeDoubleArray& weights) noexcept {
    if (const Kvex::ErrorStatus shape = checkShape(degree, periodic, knots, points.length(), weights))
        return shape;
    if (!KvGeFilerChecks::isFinite(points)) return Kvex::kInvalidData;
    for (int i = 0; i < weights.length() && i < points.length(); ++i)
        if (!weightedFinite(points[i], weights[i])) return Kvex::kInvalidData;
    if (!speedBounded(degree, knots, points, weights)) return Kvex::kInvalidData;
    return Kvex::kOk;
}

// The size is that of the homogeneous matrix, one more than the dimension, so the translation and
// the bottom row are tested as well.
template <class Matrix>
bool entriesFinite(const Matrix& m, unsigned size) noexcept {
    for (unsigned r = 0; r < size; ++r)
        for (unsigned c = 0; c < size; ++c)
            if (!std::isfinite(m(r, c))) return false;
    return true;
}

}  // namespace

bool KvGeFilerChecks::isFinite(double value) noexcept { return std::isfinite(value); }
bool KvGeFilerChecks::isFinite(const KvGePoint2d& p) noexcept { return kvGeIsFinite(p); }
bool KvGeFilerChecks::isFinite(const KvGePoint3d& p) noexcept { return kvGeIsFinite(p); }
bool KvGeFilerChecks::isFinite(const KvGeVector2d& v) noexcept { return kvGeIsFinite(v); }
bool KvGeFilerChecks::isFinite(const KvGeVector3d& v) noexcept { return kvGeIsFinite(v); }
bool KvGeFilerChecks::isFinite(const KvGeMatrix2d& m) noexcept { return entriesFinite(m, 3); }
bool KvGeFilerChecks::isFinite(const KvGeMatrix3d& m) noexcept { return entriesFinite(m, 4); }
bool KvGeFilerChecks::isFinite(const KvGeDoubleArray& values) noexcept { return eachFinite(values); }
bool KvGeFilerChecks::isFinite(const KvGePoint2dArray& values) noexcept { return eachFinite(values); }
bool KvGeFilerChecks::isFinite(const KvGePoint3dArray& values) noexcept { return eachFinite(values); }
bool KvGeFilerChecks::isFinite(const KvGeVector2dArray& values) noexcept { return eachFinite(values); }
bool KvGeFilerChecks::isFinite(const KvGeVector3dArray& values) noexcept { return eachFinite(values); }

bool KvGeFilerChecks::isDirection(const KvGeVector2d& v) noexcept {
    // The length of a finite vector may still overflow.
    return isFinite(v) && std::isfinite(v.length()) && v.length() > kvGeGlobalTol.vectorTolerance();
}

// A vector such as (1.5e308, 1.5e308, 0) has finite coordinates but a length beyond the largest
// double, so the length is tested on its own.
bool KvGeFilerChecks::isDirection(const KvGeVector3d& v) noexcept {
    return isFinite(v) && std::isfinite(v.length()) && v.length() > kvGeGlobalTol.vectorTolerance();
}

// The cross product of the unit vectors measures the sine of the angle, whatever the lengths. The
// raw product is tested apart from it: with a tolerance t below 1, two perpendicular vectors
// barely longer than t pass the first test, but their product has a length near t squared and
// fails the second.
bool KvGeFilerChecks::spanPlane(const KvGeVector3d& u, const KvGeVector3d& v) noexcept {
    if (!isDirection(u) || !isDirection(v)) return false;
    // Apart in direction, and with a normal the plane can form from them as
    // they are: its length must neither overflow nor vanish.
    const KvGeVector3d apart = (u / u.length()).crossProduct(v / v.length());
    return apart.length() > kvGeGlobalTol.vectorTolerance() && isDirection(u.crossProduct(v));
}

// A zero z changes neither lengths nor dot product, so the planar case shares the spatial test.
bool KvGeFilerChecks::arePerpendicular(const KvGeVector2d& u, const KvGeVector2d& v) noexcept {
    return arePerpendicular(KvGeVector3d(u.x, u.y, 0.0), KvGeVector3d(v.x, v.y, 0.0));
}

// Dividing by the lengths turns the dot product into the cosine, so long and short axes meet the
// same limit. The direction test must come first, as it keeps a zero length out of the division.
bool KvGeFilerChecks::arePerpendicular(const KvGeVector3d& u, const KvGeVector3d& v) noexcept {
    if (!isDirection(u) || !isDirection(v)) return false;
    return std::fabs((u / u.length()).dotProduct(v / v.length())) <= kAxisTolerance;
}

bool KvGeFilerChecks::isAngle(double value) noexcept {
    return std::isfinite(value) && std::fabs(value) <= kMaxAngle;
}

// An end below the start is not refused: 5 and 1 pass. The start gets no extra turn, just the end.
bool KvGeFilerChecks::areArcAngles(double start, double end) noexcept {
    return isAngle(start) && std::isfinite(end) && std::fabs(end) <= kMaxAngle + 2.0 * std::numbers::pi;
}

bool KvGeFilerChecks::isTolerance(double value) noexcept { return std::isfinite(value) && value >= 0.0; }

bool KvGeFilerChecks::isTolerance(const KvGeTol& tol) noexcept {
    return isTolerance(tol.pointTolerance()) && isTolerance(tol.vectorTolerance());
}

// A range without an implementation fails before its bounds are asked for. An unbounded side is
// not looked at, and equal bounds pass, so a range may be a single value.
bool KvGeFilerChecks::isRange(const KvGeInterval& range) noexcept {
    if (!range.impInterval() || !isTolerance(range.tolerance())) return false;
    if (range.isBoundedBelow() && !std::isfinite(range.lowerBound())) return false;
    if (range.isBoundedAbove() && !std::isfinite(range.upperBound())) return false;
    return !range.isBounded() || range.lowerBound() <= range.upperBound();
}

// Equal neighbours and an empty vector pass; callers that need more, such as checkShape and
// areFitParameters, test for it themselves.
bool KvGeFilerChecks::isKnotSequence(const KvGeKnotVector& knots) noexcept {
    if (!isTolerance(knots.tolerance())) return false;
    for (int i = 0; i < knots.length(); ++i) {
        if (!std::isfinite(knots[i])) return false;
        if (i > 0 && knots[i] < knots[i - 1]) return false;
    }
    return true;
}

// Parameters 0, 1, 1 are a knot sequence but fail here, because the last step is zero. With fewer
// than two parameters there is no step to test.
bool KvGeFilerChecks::areFitParameters(const KvGeKnotVector& params) noexcept {
    if (!isKnotSequence(params)) return false;
    for (int i = 1; i < params.length(); ++i)
        if (!(params[i] > params[i - 1]) || std::fpclassify(params[i] - params[i - 1]) != FP_NORMAL) return false;
    return true;
}

// Both overloads go through one template, so a rule changed in checkDefinition holds for planar
// and spatial curves alike.
Kvex::ErrorStatus KvGeFilerChecks::checkNurbsDefinition(int degree, bool periodic, const KvGeKnotVector& knots,
                                                        const KvGePoint2dArray& controlPoints,
                                                        const KvGeDoubleArray& weights) noexcept {
    return checkDefinition(degree, periodic, knots, controlPoints, weights);
}

Kvex::ErrorStatus KvGeFilerChecks::checkNurbsDefinition(int degree, bool periodic, const KvGeKnotVector& knots,
                                                        const KvGePoint3dArray& controlPoints,
                                                        const KvGeDoubleArray& weights) noexcept {
    return checkDefinition(degree, periodic, knots, controlPoints, weights);
}
