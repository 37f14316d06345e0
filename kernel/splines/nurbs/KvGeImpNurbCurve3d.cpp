/*
 * Holds the definition of a NURBS curve and the means to build, edit, transform and read it,
 * together with the optional fit data it was interpolated from. Definitions given as knots and
 * control points are sorted by validate into an open or a periodic form and written by store.
 * Rational control points are kept multiplied by their weights, and a periodic curve repeats its
 * first point at the end; storedIndex and euclideanAt translate both for callers. A change of the
 * definition must drop the cached evaluator, and edits of fit points or tangents run the
 * interpolation again.
 */
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"

#include <cmath>
#include <memory>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/extension/KvGeExtensionEntries.h"
#include "kernel/foundation/KvGeFinite.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/NmMatrix.h"
#include "kernel/splines/nurbs/KvGeEvalDataNurbCrv.h"
#include "kernel/splines/polyline/KvGeImpFitData3d.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"

namespace {

KvGeKnotVector knotsOf(std::initializer_list<double> values) {
    KvGeKnotVector knots(kvGeKnotTolerance);
    for (double k : values) knots.append(k);
    return knots;
}

// The knot-count forms a definition may come in.
enum class KnotForm { kInvalid, kOpen, kPeriodicInput, kPeriodicStored };

// Tells the forms apart by the knot count k against the point count n. Open needs k = n + degree +
// 1, periodic input k = n + 1, periodic stored k = n with the first point repeated; as the degree
// is at least 1, no count fits two of them. Five distinct points make a periodic curve from 5
// points and 6 knots, or from 6 points and 6 knots. Changes nothing, so callers can refuse input
// before touching the curve.
KnotForm validate(int degree, const KvGeKnotVector& knots, const KvGePoint3dArray& points,
                  const KvGeDoubleArray* weights, bool isPeriodic) noexcept {
    if (degree < 1 || degree > kvGeNurbsMaxDegree) return KnotForm::kInvalid;
    const double tol = knots.tolerance();
    // The negated comparison catches a NaN tolerance as well as zero and negative ones.
    if (!(tol > 0.0) || !std::isfinite(tol)) return KnotForm::kInvalid;
    const int k = knots.length();
    const int n = points.length();
    for (int i = 0; i < k; ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return KnotForm::kInvalid;
    for (int i = 0; i < n; ++i)
        if (!kvGeIsFinite(points[i])) return KnotForm::kInvalid;
    // An empty weight array passes as if none were given; store later turns it into unit weights.
    // Any weight present must be positive, because the points are divided by it when read.
    if (weights && weights->length() != 0) {
        if (weights->length() != n) return KnotForm::kInvalid;
        for (int i = 0; i < n; ++i)
            if (!std::isfinite((*weights)[i]) || !((*weights)[i] > 0.0)) return KnotForm::kInvalid;
    }
    // The curve runs over knots[degree] to knots[n] only, so that range must not be empty. This
    // form is accepted for periodic curves too; set converts it afterwards.
    if (n >= degree + 1 && k == n + degree + 1)
        return knots[degree] < knots[n] ? KnotForm::kOpen : KnotForm::kInvalid;
    if (!isPeriodic) return KnotForm::kInvalid;
    // A periodic curve needs a period, and no copy of the seam knot at the
    // end of its knots: those sit at the start.
    if (k == n + 1 && n >= degree && knots[k - 1] > knots[0] && knots[k - 2] < knots[k - 1])
        return KnotForm::kPeriodicInput;
    if (k == n && n - 1 >= degree && knots[k - 1] > knots[0] && knots[k - 2] < knots[k - 1])
        return KnotForm::kPeriodicStored;
    return KnotForm::kInvalid;
}

}  // namespace

// ----------------------------------------------------------- construction

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d() noexcept {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    KvGePoint3dArray points;
    points.append(KvGePoint3d(0.0, 0.0, 0.0));
    points.append(KvGePoint3d(1.0, 0.0, 0.0));
    // The default curve is the straight segment from the origin to (1, 0, 0) over the parameters 0
    // to 1.
    store(1, knotsOf({0.0, 0.0, 1.0, 1.0}), points, nullptr, false);
}

// Leaves the curve without knots and points, so hasDefinition is false until something is stored.
// getDefinitionData uses such a curve as its scratch copy.
KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(int degree, bool isRational) noexcept : mDegree(degree) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    setFlags(static_cast<std::uint16_t>(kRationalKnown | (isRational ? kRational : 0)));
}

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(const KvGeImpNurbCurve3d& other) noexcept
    : KvGeImpSplineEnt3d(other), mDegree(other.mDegree), mWeights(other.mWeights) {
    // The fit data is cloned, not shared, since each curve deletes its own in the destructor.
    if (other.mFitData) mFitData = static_cast<KvGeImpFitData3d*>(other.mFitData->copyNear(this));
}

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(const KvGePoint3dArray& controlPoints) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    const int n = controlPoints.length();
    KvGeKnotVector knots(kvGeKnotTolerance);
    // With n zeros and n ones the curve is a single Bézier segment of degree n - 1: four points
    // give a cubic on 0, 0, 0, 0, 1, 1, 1, 1. Fewer than two points, or more than the highest
    // degree allows, are refused by set and leave no definition.
    for (int i = 0; i < n; ++i) knots.append(0.0);
    for (int i = 0; i < n; ++i) knots.append(1.0);
    if (set(n - 1, knots, controlPoints, nullptr, false)) setFlags(kRationalKnown);
}

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(int degree, const KvGeKnotVector& knots,
                                       const KvGePoint3dArray& controlPoints, bool isPeriodic) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    set(degree, knots, controlPoints, nullptr, isPeriodic);
}

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(int degree, const KvGeKnotVector& knots,
                                       const KvGePoint3dArray& controlPoints,
                                       const KvGeDoubleArray& weights, bool isPeriodic) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    set(degree, knots, controlPoints, &weights, isPeriodic);
}

// Shared end of the constructors that interpolate a cubic. Takes ownership of the fit data, which
// has to be in mFitData before interpolateFitData runs, as that call is handed nothing.
void KvGeImpNurbCurve3d::fitConstructed(KvGeImpFitData3d* fit) {
    mDegree = 3;
    setFlags(static_cast<std::uint16_t>(kPeriodicKnown | kRationalKnown));
    mFitData = fit;
    interpolateFitData();
}

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(const KvGePoint3dArray& fitPoints,
                                       const KvGeTol& fitTolerance) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    fitConstructed(new (KvGeImpFitData3d::allocTag(), this)
                       KvGeImpFitData3d(fitPoints, fitTolerance, false));
}

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(const KvGePoint3dArray& fitPoints,
                                       const KvGeVector3dArray& fitTangents,
                                       const KvGeTol& fitTolerance, bool isPeriodic) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    fitConstructed(new (KvGeImpFitData3d::allocTag(), this)
                       KvGeImpFitData3d(fitPoints, fitTangents, fitTolerance, isPeriodic));
}

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(const KvGePoint3dArray& fitPoints,
                                       const KvGeVector3d& startTangent,
                                       const KvGeVector3d& endTangent, bool startTangentGiven,
                                       bool endTangentGiven, const KvGeTol& fitTolerance) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    fitConstructed(new (KvGeImpFitData3d::allocTag(), this) KvGeImpFitData3d(
        fitPoints, startTangent, endTangent, startTangentGiven, endTangentGiven, fitTolerance));
    mEvalMode = 1;
}

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(const KvGeKnotVector& knots,
                                       const KvGePoint3dArray& fitPoints,
                                       const KvGeVector3dArray& firstDerivs,
                                       const KvGeTol& fitTolerance, bool isPeriodic) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    fitConstructed(new (KvGeImpFitData3d::allocTag(), this)
                       KvGeImpFitData3d(knots, fitPoints, firstDerivs, fitTolerance, isPeriodic));
}

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(int degree, const KvGePoint3dArray& fitPoints,
                                       const KvGeTol& fitTolerance, bool isPeriodic) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    mFitData = new (KvGeImpFitData3d::allocTag(), this)
        KvGeImpFitData3d(fitPoints, fitTolerance, isPeriodic);
    // The fit data supplies the parameters of the points, and the interpolation then runs at the
    // caller's degree instead of the cubic that fitConstructed sets.
    if (mFitData) interpolateGlobal(degree, fitPoints, mFitData->knots(), isPeriodic);
}

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(int degree, const KvGeImpPolyline3d& fitPolyline,
                                       bool isPeriodic) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    // The polyline's own knots serve as the parameters of its vertices, and no fit data is kept.
    interpolateGlobal(degree, fitPolyline.controlPoints(), fitPolyline.knots(), isPeriodic);
}

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(const KvGeImpCurve3d& curve, double epsilon) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    if (curve.isKindOf(KvGeEntityType::kCompositeCurve3d, false)) {
        // No single spline stands for a chain of curves.
        mDegree = 3;
        return;
    }
    // Exact conversions come first; only a curve of no known kind falls through to the fitted
    // approximation at the end.
    if (curve.isKindOf(KvGeEntityType::kPolyline3d, false)) {
        assignPolyline(static_cast<const KvGeImpPolyline3d&>(curve));
    } else if (curve.isKindOf(KvGeEntityType::kLinearEnt3d, false)) {
        const auto& line = static_cast<const KvGeImpLinearEnt3d&>(curve);
        assignLinear(line.startPoint(), line.endPoint());
    } else if (curve.isKindOf(KvGeEntityType::kEllipArc3d, false)) {
        const auto& arc = static_cast<const KvGeImpEllipArc3d&>(curve);
        *this = KvGeImpNurbCurve3d(arc);
    } else if (curve.isKindOf(KvGeEntityType::kNurbCurve3d, false)) {
        *this = static_cast<const KvGeImpNurbCurve3d&>(curve);
    } else {
        mFitData = new (KvGeImpFitData3d::allocTag(), this) KvGeImpFitData3d(curve, epsilon);
        interpolateFitData();
        // The fit data was only a means to reach the curve here. Keeping it would make the result
        // answer as a curve made from fit points.
        removeFitData();
    }
    // The branches differ in the interval they leave, so the result is set to its whole knot range
    // whichever of them ran.
    setEntityType(KvGeEntityType::kNurbCurve3d);
    resetIntervalToKnots();
}

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(const KvGeImpEllipArc3d& arc) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    // The arc is first built on the unit circle in the xy plane, with its angles as parameters. A
    // sweep that is not positive and finite stores nothing, and the constructor stops at the test
    // below.
    setUnitArc(arc.startAng(), arc.endAng());
    if (!hasDefinition()) return;
    KvGeMatrix3d frame;
    // The axes are scaled by the radii, so the map turns the circle into the ellipse. With radii 3
    // and 2 the unit point (0, 1, 0) lands on the centre plus twice the minor axis. The map is
    // affine, so the weights stay as they are.
    frame.setCoordSystem(arc.center(), arc.majorRadius() * arc.majorAxis(),
                         arc.minorRadius() * arc.minorAxis(), arc.normal());
    transformBy(frame);
    resetIntervalToKnots();
}

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(const KvGeImpLinearEnt3d& line) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    assignLinear(line.startPoint(), line.endPoint());
}

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(const KvGeImpPolyline3d& polyline) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    assignPolyline(polyline);
}

namespace {

// The least-squares tangent scale of a Hermite bridge: how far along its
// tangents the bridge's inner control points may reach.
double tangentScale(const KvGePoint3d& p0, const KvGeVector3d& t0, const KvGePoint3d& p3,
                    const KvGeVector3d& t1) {
    // Looks for a and b with a · t0 + b · t1 closest to the chord: three equations, one per
    // coordinate, for two unknowns.
    NmMatrix m(3, 2);
    NmVector rhs(3);
    const KvGeVector3d chord = p3 - p0;
    if (m.rows() != 3 || rhs.size() != 3) return 1.0;
    for (int k = 0; k < 3; ++k) {
        m.at(k, 0) = t0[k];
        m.at(k, 1) = t1[k];
        rhs[k] = chord[k];
    }
    // The solution comes back in the right-hand side, hence the size test before its first two
    // entries are read.
    m.solveLeastSquares(rhs, 1e-12);
    if (rhs.size() < 2) return 1.0;
    const double a = rhs[0];
    const double b = rhs[1];
    double lo = 1.0;
    double hi = 1.0;
    if (a >= 0.0 && a <= 1.0)
        lo = a;
    else if (a > 1.0)
        hi = a;
    if (b >= 0.0 && b <= 1.0)
        lo = std::min(b, lo);
    else if (b > 1.0)
        hi = std::min(b, hi);
    // The smallest coefficient between 0 and 1 decides. For the chord (1, 1, 0) with tangents (2,
    // 0, 0) and (0, 4, 0) the solution is 0.5 and 0.25, so the scale is 0.25.
    if (lo < 1.0) return lo;
    if (hi > 1.0) return hi;
    if (a < 0.0 && b < 0.0) return -1.0;
    return 1.0;
}

}  // namespace

KvGeImpNurbCurve3d::KvGeImpNurbCurve3d(const KvGePoint3d& startPoint,
                                       const KvGeVector3d& startTangent,
                                       const KvGePoint3d& endPoint, const KvGeVector3d& endTangent,
                                       double startParam, double endParam) {
    setEntityType(KvGeEntityType::kNurbCurve3d);
    const double s = tangentScale(startPoint, startTangent, endPoint, endTangent);
    // A negative scale is the signal that both tangents point against the chord, and gets the
    // fixed factor 4. A scale of 0.25 gives 0.16, which puts the inner control points 0.16 of a
    // tangent from the ends.
    const double f = s < 0.0 ? 4.0 : 0.64 * s;
    storeCubicSegment(startPoint, startPoint + f * startTangent, endPoint - f * endTangent,
                      endPoint, startParam, endParam);
}

bool KvGeImpNurbCurve3d::storeCubicSegment(const KvGePoint3d& p0, const KvGePoint3d& p1,
                                           const KvGePoint3d& p2, const KvGePoint3d& p3, double t0,
                                           double t1) {
    KvGePoint3dArray points;
    for (const KvGePoint3d* p : {&p0, &p1, &p2, &p3}) points.append(*p);
    const KvGeKnotVector knots = knotsOf({t0, t0, t0, t0, t1, t1, t1, t1});
    // Checked before anything is stored, so a refused segment leaves the curve as it was. An end
    // parameter not above the start is refused, since the curve would have no range.
    if (validate(3, knots, points, nullptr, false) == KnotForm::kInvalid) return false;
    store(3, knots, points, nullptr, false);
    setFlags(kRationalKnown);
    return true;
}

KvGeImpNurbCurve3d::~KvGeImpNurbCurve3d() {
    // The curve owns both its evaluator and its fit data.
    dropEvaluator();
    delete mFitData;
}

KvGeImpNurbCurve3d& KvGeImpNurbCurve3d::operator=(const KvGeImpNurbCurve3d& other) {
    if (this == &other) return *this;
    // The code says which handle this curve serves, whatever it is given.
    const int code = entityType();
    KvGeImpSplineEnt3d::operator=(other);
    setEntityType(code);
    mDegree = other.mDegree;
    mWeights = other.mWeights;
    mEvalMode = 0;
    // The evaluator was made from the replaced definition and would go on answering for the old
    // curve.
    dropEvaluator();
    notifyModified();
    return *this;
}

// ------------------------------------------------------------- definition

bool KvGeImpNurbCurve3d::allFinite(const KvGePoint3dArray& points) noexcept {
    for (int i = 0; i < points.length(); ++i)
        if (!kvGeIsFinite(points[i])) return false;
    return true;
}

// The test that the stored arrays fit together: a weight for each point if rational, then the knot
// count of the form. A cubic with 4 points needs 8 knots when open; a periodic cubic with 5
// distinct points stores 6 points and 6 knots.
bool KvGeImpNurbCurve3d::hasDefinition() const noexcept {
    const int n = mControlPoints.length();
    const int k = mKnots.length();
    if (mDegree < 1 || mDegree > kvGeNurbsMaxDegree || n == 0) return false;
    if (isRational() && mWeights.length() != n) return false;
    if (isPeriodicForm()) return k == n && n - 1 >= mDegree;
    return k == n + mDegree + 1;
}

int KvGeImpNurbCurve3d::distinctPoints() const noexcept {
    // The last stored point of a periodic curve repeats the first and does not count.
    return isPeriodicForm() ? mControlPoints.length() - 1 : mControlPoints.length();
}

int KvGeImpNurbCurve3d::storedIndex(int i) const noexcept {
    const int n = mControlPoints.length();
    if (i < 0 || i >= n) return -1;
    if (!isPeriodicForm()) return i;
    // The public indices of a periodic curve run one ahead of the stored
    // ones, both ends landing on the last distinct point.
    return (i == 0 || i == n - 1) ? n - 2 : i - 1;
}

// The one place where a stored point is turned into the true one. The index is a stored one, not a
// public one, and is not checked.
KvGePoint3d KvGeImpNurbCurve3d::euclideanAt(int stored) const noexcept {
    const KvGePoint3d& p = mControlPoints[stored];
    if (!isRational() || stored >= mWeights.length()) return p;
    return p / mWeights[stored];
}

// Writes a definition that has already been validated; it leaves the fit data and the evaluation
// mode alone and sends no notification, which is up to the caller. Null weights make a polynomial
// curve, while weights of the wrong length, an empty array included, make a rational one with unit
// weights.
void KvGeImpNurbCurve3d::store(int degree, const KvGeKnotVector& knots,
                               const KvGePoint3dArray& points, const KvGeDoubleArray* weights,
                               bool isPeriodic) {
    dropEvaluator();
    mDegree = degree;
    mKnots = knots;
    mControlPoints = points;
    const int n = points.length();
    const bool rational = weights != nullptr;
    if (rational) {
        if (weights->length() == n) {
            mWeights = *weights;
        } else {
            mWeights.setLogicalLength(n);
            for (int i = 0; i < mWeights.length(); ++i) mWeights[i] = 1.0;
        }
        // From here on the points are in weighted form: the point (2, 0, 0) with weight 3 is
        // stored as (6, 0, 0).
        if (mWeights.length() == n && mControlPoints.length() == n)
            for (int i = 0; i < n; ++i) mControlPoints[i] *= mWeights[i];
    } else {
        mWeights.setLogicalLength(0);
    }
    setFlags(static_cast<std::uint16_t>(kPeriodicKnown | kRationalKnown |
                                        (rational ? kRational : 0) | (isPeriodic ? kPeriodic : 0)));
    // Storage that could not be had leaves no half definition behind.
    if (mKnots.length() != knots.length() || mControlPoints.length() != n ||
        (rational && mWeights.length() != n)) {
        mKnots.setLogicalLength(0);
        mControlPoints.setLogicalLength(0);
        mWeights.setLogicalLength(0);
    }
    // The interval becomes the whole knot range. It is left alone when the storage above failed,
    // as there are no knots to read.
    if (!mKnots.isEmpty()) mInterval.set(knotRangeStart(), knotRangeEnd());
}

void KvGeImpNurbCurve3d::storeHomogeneous(int degree, const KvGeKnotVector& knots,
                                          const KvGePoint3dArray& points,
                                          const KvGeDoubleArray& weights, bool isPeriodic) {
    // The points arrive multiplied by their weights already, so store is given none and does not
    // multiply them a second time. The weights and the rational flag follow once the lengths
    // agree; with no weights, or a wrong count, the curve stays polynomial.
    store(degree, knots, points, nullptr, isPeriodic);
    if (weights.length() == 0 || weights.length() != mControlPoints.length()) return;
    mWeights = weights;
    if (mWeights.length() != mControlPoints.length()) {
        store(degree, KvGeKnotVector(knots.tolerance()), KvGePoint3dArray(), nullptr, false);
        return;
    }
    setFlags(static_cast<std::uint16_t>(mFlags | kRational));
}

bool KvGeImpNurbCurve3d::set(int degree, const KvGeKnotVector& knots,
                             const KvGePoint3dArray& controlPoints, const KvGeDoubleArray* weights,
                             bool isPeriodic) {
    // Nothing is touched before this check passes, so refused input leaves the curve and its fit
    // data intact.
    const KnotForm form = validate(degree, knots, controlPoints, weights, isPeriodic);
    if (form == KnotForm::kInvalid) return false;
    const int mode = mEvalMode;
    if (form == KnotForm::kPeriodicInput) {
        storePeriodicInput(degree, knots, controlPoints, weights);
    } else {
        store(degree, knots, controlPoints, weights, form == KnotForm::kPeriodicStored);
        if (form == KnotForm::kOpen && hasDefinition()) {
            const int p = degree;
            const int k = mKnots.length();
            // Clamped means that both end knots occur at least degree + 1 times, so that the curve
            // starts and ends on its end control points.
            const bool clamped = k >= 2 * p + 2 && mKnots.multiplicityAt(0) >= p + 1 &&
                                 mKnots.multiplicityAt(k - 1) >= p + 1;
            if (!clamped) clampOpenForm();
            // A periodic curve given in open form is converted only after the clamping, so the
            // conversion starts from clamped ends.
            if (isPeriodic) convertToPeriodic();
        }
    }
    // The fit data described the former curve and no longer matches. The mode saved above is put
    // back, so a new definition does not alter how the curve is evaluated.
    delete mFitData;
    mFitData = nullptr;
    mEvalMode = static_cast<std::uint8_t>(mode);
    resetIntervalToKnots();
    notifyModified();
    return true;
}

void KvGeImpNurbCurve3d::storePeriodicInput(int degree, const KvGeKnotVector& knots,
                                            const KvGePoint3dArray& points,
                                            const KvGeDoubleArray* weights) {
    // In the stored form the span above k_s runs on points s - p .. s, in the
    // input form on s .. s + p: the same curve with the points rotated by p.
    const int n = points.length();
    KvGePoint3dArray rotated(n + 1);
    KvGeDoubleArray rotatedWeights(n + 1);
    const bool weighted = weights && weights->length() == n;
    for (int j = 0; j <= n; ++j) {
        // The points are shifted by the degree, and j = n comes back to the first of them, which
        // closes the curve. Five points of degree 3 are taken in the order 3, 4, 0, 1, 2, 3, which
        // gives the 6 points that match the 6 input knots.
        const int source = (j % n + degree) % n;
        rotated.append(points[source]);
        if (weighted) rotatedWeights.append((*weights)[source]);
    }
    // If weights were passed but did not match the points, the array handed on is empty and store
    // fills in ones.
    store(degree, knots, rotated, weights ? &rotatedWeights : nullptr, true);
}

void KvGeImpNurbCurve3d::clampOpenForm() {
    const int p = mDegree;
    const int k = mKnots.length();
    // u1 and u2 bound the part the curve really runs over. Knots 0 to 7 of degree 3 with 4 points
    // give u1 = 3 and u2 = 4, and the padding knots go to -1 and 8.
    const double u1 = mKnots[p];
    const double u2 = mKnots[k - p - 1];
    // Padding with clamped end spans lets the insertions below run on a
    // clamped curve; the padding goes again with the cut.
    const double below = mKnots[0] - 1.0;
    const double above = mKnots[k - 1] + 1.0;
    mKnots.insertAt(0, below, p + 1);
    mKnots.insertAt(mKnots.length(), above, p + 1);
    // One point for each padding knot keeps the knot count at points + degree + 1. The added
    // points sit at the origin with weight 1; they may lie anywhere, as the cut removes them.
    for (int i = 0; i <= p; ++i) {
        mControlPoints.insertAt(0, KvGePoint3d());
        mControlPoints.append(KvGePoint3d());
        if (isRational()) {
            mWeights.insertAt(0, 1.0);
            mWeights.append(1.0);
        }
    }
    // The counts can only disagree here if an array failed to grow, and then the curve is emptied.
    if (!hasDefinition()) {
        store(p, KvGeKnotVector(mKnots.tolerance()), KvGePoint3dArray(), nullptr, false);
        return;
    }
    int before = mKnots.length();
    insertKnot(u1, p);
    // The number of knots added is measured, not assumed, because the cut below has to remove
    // exactly that many along with the padding.
    const int added1 = mKnots.length() - before;
    before = mKnots.length();
    insertKnot(u2, p);
    const int added2 = mKnots.length() - before;
    // Knots and points are cut by the same count, so their difference stays degree + 1 and the
    // open form still holds.
    removeLast(added2 + p + 1);
    removeFirst(added1 + p + 1);
    // An evaluator made for the padded curve must not outlive the cut.
    dropEvaluator();
}

void KvGeImpNurbCurve3d::removeFirst(int count) {
    if (count <= 0) return;
    // The range includes both of its ends, so a count of zero has to be turned away above.
    mKnots.removeSubArray(0, count - 1);
    mControlPoints.removeSubArray(0, count - 1);
    if (isRational()) mWeights.removeSubArray(0, count - 1);
}

void KvGeImpNurbCurve3d::removeLast(int count) {
    if (count <= 0) return;
    // Cutting more than is there empties the arrays instead of asking for a negative length.
    mKnots.setLogicalLength(std::max(mKnots.length() - count, 0));
    mControlPoints.setLogicalLength(std::max(mControlPoints.length() - count, 0));
    if (isRational()) mWeights.setLogicalLength(std::max(mWeights.length() - count, 0));
}

void KvGeImpNurbCurve3d::setHermite(const KvGePoint3d& p0, const KvGePoint3d& p3,
                                    const KvGeVector3d& t0, const KvGeVector3d& t1,
                                    double startParam, double endParam) {
    // The end derivative of a cubic segment is three times the step to the inner control point,
    // divided by the parameter length. Over 0 to 6 the factor is 2, so each inner point sits two
    // tangents away from its end.
    const double f = (endParam - startParam) / 3.0;
    // The fit data is deleted only after the segment has been accepted, so a bad parameter range
    // changes nothing.
    if (!storeCubicSegment(p0, p0 + f * t0, p3 - f * t1, p3, startParam, endParam)) return;
    delete mFitData;
    mFitData = nullptr;
    resetIntervalToKnots();
    notifyModified();
}

void KvGeImpNurbCurve3d::setUnitArc(double a0, double a1) {
    const double sweep = a1 - a0;
    if (!std::isfinite(sweep) || !(sweep > 0.0) || !std::isfinite(a0)) return;
    const double quarter = 1.5707963267948966;
    // One segment for each quarter turn begun, up to four. This keeps the half angle d / 2 within
    // 45 degrees for sweeps up to a full turn, where its tangent stays at or below 1.
    const int b =
        sweep <= quarter ? 1 : (sweep <= 2.0 * quarter ? 2 : (sweep <= 3.0 * quarter ? 3 : 4));
    const double d = sweep / b;
    KvGeKnotVector knots(kvGeKnotTolerance);
    for (int i = 0; i < 3; ++i) knots.append(a0);
    // Each joint between segments is a double knot, so the quadratic passes through the control
    // point there. Two segments give 3 + 2 + 3 = 8 knots for 5 points.
    for (int j = 1; j < b; ++j) {
        knots.append(a0 + j * d);
        knots.append(a0 + j * d);
    }
    for (int i = 0; i < 3; ++i) knots.append(a1);
    const double t = std::tan(d / 2.0);
    const double c = std::cos(d / 2.0);
    const double cd = std::cos(d);
    const double sd = std::sin(d);
    KvGePoint3dArray points(2 * b + 1);
    KvGeDoubleArray weights(2 * b + 1);
    const double ca = std::cos(a0);
    const double sa = std::sin(a0);
    points.append(KvGePoint3d(ca, sa, 0.0));
    weights.append(1.0);
    // The middle control point is where the tangents at both ends of the segment meet, and its
    // weight is the cosine of the half angle; together they make the quadratic an exact circular
    // arc.
    points.append(KvGePoint3d(ca - t * sa, sa + t * ca, 0.0));
    weights.append(c);
    // Every further point is the one two places back turned by d. A half circle from angle 0 gets
    // (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), with weights 1, 0.707, 1, 0.707, 1.
    for (int j = 2; j < 2 * b + 1; ++j) {
        const KvGePoint3d& q = points[j - 2];
        points.append(KvGePoint3d(cd * q.x - sd * q.y, sd * q.x + cd * q.y, 0.0));
        weights.append(weights[j - 2]);
    }
    store(2, knots, points, &weights, false);
    delete mFitData;
    mFitData = nullptr;
    mEvalMode = 0;
}

void KvGeImpNurbCurve3d::assignLinear(const KvGePoint3d& start, const KvGePoint3d& end) {
    KvGePoint3dArray points;
    points.append(start);
    points.append(end);
    // Using the length as the end knot makes the parameter run at unit speed along the segment.
    // Coincident ends leave an empty knot range, which validate refuses, and nothing is stored.
    const double length = start.distanceTo(end);
    if (validate(1, knotsOf({0.0, 0.0, length, length}), points, nullptr, false) ==
        KnotForm::kInvalid)
        return;
    store(1, knotsOf({0.0, 0.0, length, length}), points, nullptr, false);
}

void KvGeImpNurbCurve3d::assignPolyline(const KvGeImpPolyline3d& polyline) {
    const KvGeKnotVector& params = polyline.knots();
    KvGeKnotVector knots(params);
    if (!knots.isEmpty()) {
        // A polyline has one knot per vertex, while degree 1 needs two more. Doubling both ends
        // supplies them: three vertices at 0, 1, 3 get the knots 0, 0, 1, 3, 3.
        knots.insertAt(0, knots.startParam());
        knots.append(knots.endParam());
    }
    if (validate(1, knots, polyline.controlPoints(), nullptr, false) == KnotForm::kInvalid) return;
    store(1, knots, polyline.controlPoints(), nullptr, false);
}

// ------------------------------------------------------- entity interface

bool KvGeImpNurbCurve3d::isKindOf(int code, bool asPublic) const {
    if (code == (asPublic ? type(true) : KvGeEntityType::kNurbCurve3d)) return true;
    return KvGeImpSplineEnt3d::isKindOf(code, asPublic);
}

int KvGeImpNurbCurve3d::type(bool asPublic) const {
    return asPublic ? publicType() : KvGeEntityType::kNurbCurve3d;
}

KvGeImpObject* KvGeImpNurbCurve3d::copyNear(const void* neighbour) const {
    return new (KvGeImpNurbCurve3d::allocTag(), neighbour) KvGeImpNurbCurve3d(*this);
}

KvGeImpObject* KvGeImpNurbCurve3d::copy() const { return new KvGeImpNurbCurve3d(*this); }

bool KvGeImpNurbCurve3d::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const {
    // The kind is tested before the cast below, and the base class compares what it knows first.
    // Weights are then compared under the point tolerance, and the negated test makes a NaN count
    // as different.
    if (!KvGeImpSplineEnt3d::isEqualTo(other, tol) ||
        !other.isKindOf(KvGeEntityType::kNurbCurve3d, false))
        return false;
    const auto& that = static_cast<const KvGeImpNurbCurve3d&>(other);
    if (that.mDegree != mDegree || that.mWeights.length() != mWeights.length()) return false;
    for (int i = 0; i < mWeights.length(); ++i)
        if (!(std::fabs(mWeights[i] - that.mWeights[i]) <= tol.pointTolerance())) return false;
    return true;
}

bool KvGeImpNurbCurve3d::isOn(const KvGePoint3d& p, const KvGeTol& tol) const {
    double t = 0.0;
    return isOnWithParam(p, t, tol);
}

KvGeImpEntity3d& KvGeImpNurbCurve3d::transformBy(const KvGeMatrix3d& xform) {
    const bool rational = isRational() && mWeights.length() == mControlPoints.length();
    for (int i = 0; i < mControlPoints.length(); ++i) {
        if (rational) {
            // The stored point is the true one times its weight, so it is divided, moved and
            // multiplied again. Transforming the product directly would go wrong for translations:
            // with weight 2 a move by 10 would shift the curve's point by only 5.
            KvGePoint3d p = mControlPoints[i] / mWeights[i];
            p.transformBy(xform);
            mControlPoints[i] = p * mWeights[i];
        } else {
            mControlPoints[i].transformBy(xform);
        }
    }
    // The fit data follows the curve, so a later refit reproduces it in its new place.
    if (mFitData) mFitData->transformBy(xform);
    dropEvaluator();
    invalidateShapeCache();
    notifyTransformed(xform);
    return *this;
}

KvGeImpEntity3d& KvGeImpNurbCurve3d::translateBy(const KvGeVector3d& v) {
    const bool rational = isRational() && mWeights.length() == mControlPoints.length();
    for (int i = 0; i < mControlPoints.length(); ++i)
        mControlPoints[i] += rational ? mWeights[i] * v : v;
    if (mFitData) mFitData->translateBy(v);
    dropEvaluator();
    notifyTransformed(KvGeMatrix3d::translation(v));
    return *this;
}

void* KvGeImpNurbCurve3d::createExternalObject() {
    // The entry's parameter is declared as a handle, but it is handed the
    // implementation, which the library only records as its source.
    const auto& self = *reinterpret_cast<const KvGeEntity3d*>(static_cast<const void*>(this));
    return kvGeExtCreateCurveForNurbCurve(self, nullptr);
}

void KvGeImpNurbCurve3d::convertTo2d() {
    // Dropping z needs no regard for weights, as zero stays zero under any of them.
    for (int i = 0; i < mControlPoints.length(); ++i) mControlPoints[i].z = 0.0;
    if (mFitData) mFitData->flattenToXY();
    dropEvaluator();
    invalidateShapeCache();
    // The code of a 2d curve is stored negated, and the cubic spline keeps its own kind in both
    // directions.
    setEntityType(publicType() == KvGeEntityType::kCubicSplineCurve3d
                      ? -KvGeEntityType::kCubicSplineCurve2d
                      : -KvGeEntityType::kNurbCurve2d);
}

void KvGeImpNurbCurve3d::convertTo3d() {
    // Only the entity code changes here; the coordinates stay in the plane z = 0 where convertTo2d
    // put them.
    setEntityType(publicType() == KvGeEntityType::kCubicSplineCurve2d
                      ? KvGeEntityType::kCubicSplineCurve3d
                      : KvGeEntityType::kNurbCurve3d);
}

void KvGeImpNurbCurve3d::setInterval(const KvGeImpInterval& interval, bool notify) {
    // Only the whole knot range keeps the periodic storage meaningful.
    if (isPeriodicForm() &&
        (!interval.isEqualAtLower(knotRangeStart()) || !interval.isEqualAtUpper(knotRangeEnd())))
        convertToNonPeriodic();
    mInterval = interval;
    if (notify) notifyIntervalChanged();
}

void KvGeImpNurbCurve3d::euclideanPoints(KvGePoint3dArray& points) const {
    points.setLogicalLength(0);
    for (int i = 0; i < mControlPoints.length(); ++i) points.append(euclideanAt(i));
}

bool KvGeImpNurbCurve3d::isPlanar(KvGeImpPlanarEnt& plane, const KvGeTol& tol) const {
    if (!isRational()) return KvGeImpSplineEnt3d::isPlanar(plane, tol);
    // The plane of the points divided by their weights.
    KvGePoint3dArray points;
    euclideanPoints(points);
    return isPlanarThrough(points, plane, tol);
}

bool KvGeImpNurbCurve3d::isLinear(KvGeImpLinearEnt3d& line, const KvGeTol& tol) const {
    if (!isRational()) return KvGeImpSplineEnt3d::isLinear(line, tol);
    // The weighted points of a rational curve lie on no line of the curve's.
    KvGePoint3dArray points;
    euclideanPoints(points);
    return isLinearThrough(points, line, tol);
}

// ------------------------------------------------------------ spline slots

KvGePoint3d KvGeImpNurbCurve3d::startPoint() const { return evalPoint(startParam()); }

KvGePoint3d KvGeImpNurbCurve3d::endPoint() const { return evalPoint(endParam()); }

KvGePoint3d KvGeImpNurbCurve3d::controlPointAt(int i) const {
    const int s = storedIndex(i);
    // An index out of range answers the origin, and weightAt answers 1 in the same case.
    return s < 0 ? KvGePoint3d() : euclideanAt(s);
}

double KvGeImpNurbCurve3d::weightAt(int i) const {
    const int s = storedIndex(i);
    return s < 0 || s >= mWeights.length() ? 1.0 : mWeights[s];
}

void KvGeImpNurbCurve3d::setControlPointAt(int i, const KvGePoint3d& point) {
    const int n = mControlPoints.length();
    // A bad index or a point that is not finite is ignored without any sign to the caller.
    if (i < 0 || i >= n || !kvGeIsFinite(point)) return;
    // Callers pass true points, so the weight of the stored slot is applied here.
    const auto weighted = [&](int s) {
        return isRational() && s < mWeights.length() ? point * mWeights[s] : point;
    };
    dropEvaluator();
    invalidateShapeCache();
    if (!isPeriodicForm()) {
        mControlPoints[i] = weighted(i);
        // The closure test just below must see the moved point, so no evaluator of the old shape
        // may remain.
        dropEvaluator();
        if ((i == 0 || i == n - 1) && isClosed(kvGeGlobalTol)) convertToPeriodic();
    } else if (i == 1) {
        // Public index 1 is stored point 0, which has its copy at n - 1; writing only one of them
        // would break the periodic form.
        mControlPoints[0] = weighted(0);
        mControlPoints[n - 1] = weighted(0);
    } else if (i > 0 && i < n - 1) {
        mControlPoints[i - 1] = weighted(i - 1);
    } else if (!point.isEqualTo(euclideanAt(n - 2))) {
        // An end of the seam moved off it: the curve opens there.
        convertToNonPeriodic();
        // The conversion changes the number of points, so the last index is read afresh.
        const int s = i == 0 ? 0 : mControlPoints.length() - 1;
        if (s >= 0) mControlPoints[s] = weighted(s);
    }
    dropEvaluator();
    notifyModified();
}

bool KvGeImpNurbCurve3d::setWeightAt(int i, double weight) {
    const int n = mControlPoints.length();
    if (i < 0 || i >= n || !std::isfinite(weight) || !(weight > 0.0)) return false;
    // A polynomial curve first gets unit weights, which leave its shape alone, so that a single
    // one can then be changed.
    if (!isRational()) convertToRational(1.0);
    if (mWeights.length() != n) return false;
    // Changes the weight while the true point stays put. A stored (4, 0, 0) of weight 2 becomes
    // (6, 0, 0) with weight 3, and both stand for (2, 0, 0).
    const auto reweight = [&](int s) {
        mControlPoints[s] = mControlPoints[s] / mWeights[s] * weight;
        mWeights[s] = weight;
    };
    dropEvaluator();
    if (!isPeriodicForm()) {
        reweight(i);
        dropEvaluator();
        if ((i == 0 || i == n - 1) && isClosed(kvGeGlobalTol)) convertToPeriodic();
    } else if (i == 1) {
        reweight(0);
        reweight(n - 1);
    } else if (i > 0 && i < n - 1) {
        reweight(i - 1);
    } else if (weight != mWeights[n - 2]) {
        convertToNonPeriodic();
        const int s = i == 0 ? 0 : mControlPoints.length() - 1;
        if (s >= 0 && s < mWeights.length()) reweight(s);
    }
    dropEvaluator();
    notifyModified();
    return true;
}

void KvGeImpNurbCurve3d::setKnotAt(int i, double value) {
    const int n = mKnots.length();
    if (i < 0 || i >= n || !std::isfinite(value)) return;
    // The knots must stay in ascending order, so a value beyond either neighbour is ignored, while
    // one equal to a neighbour is allowed.
    if ((i > 0 && value < mKnots[i - 1]) || (i + 1 < n && value > mKnots[i + 1])) return;
    dropEvaluator();
    KvGeImpSplineEnt3d::setKnotAt(i, value);
}

bool KvGeImpNurbCurve3d::refreshKnots() {
    notifyModified();
    return true;
}

void KvGeImpNurbCurve3d::getDefinitionData(int& degree, bool& isRational, bool& isPeriodic,
                                           KvGeKnotVector& knots, KvGePoint3dArray& controlPoints,
                                           KvGeDoubleArray& weights) const {
    degree = mDegree;
    // The call is qualified because the output parameter of the same name hides the method.
    isRational = KvGeImpSplineEnt3d::isRational();
    isPeriodic = isPeriodicForm();
    if (isPeriodic) {
        // A periodic curve goes out as its clamped equivalent over one
        // period, which the constructor with isPeriodic turns back into it.
        KvGeImpNurbCurve3d open(mDegree, isRational);
        // The stored points carry their weights already, hence the homogeneous store; the
        // conversion works on this scratch curve and leaves the const one untouched.
        open.storeHomogeneous(mDegree, mKnots, mControlPoints, mWeights, true);
        open.convertToNonPeriodic();
        knots = open.mKnots;
        controlPoints = open.mControlPoints;
        weights = open.mWeights;
    } else {
        knots = mKnots;
        controlPoints = mControlPoints;
        weights = mWeights;
    }
    // Callers receive true points with the weights beside them, in the shape the constructors
    // accept.
    if (isRational && weights.length() == controlPoints.length())
        for (int i = 0; i < controlPoints.length(); ++i) controlPoints[i] /= weights[i];
}

// ---------------------------------------------------------------- fit data

int KvGeImpNurbCurve3d::numFitPoints() const noexcept {
    return mFitData ? mFitData->numControlPoints() : 0;
}

bool KvGeImpNurbCurve3d::getFitData(KvGePoint3dArray& points, KvGeTol& tolerance,
                                    bool& tangentsGiven, KvGeVector3d& startTangent,
                                    KvGeVector3d& endTangent) const {
    if (!mFitData) return false;
    tangentsGiven = true;
    if (!mFitData->startTangent(startTangent)) startTangent = KvGeVector3d();
    if (!mFitData->endTangent(endTangent)) endTangent = KvGeVector3d();
    tolerance = mFitData->tolerance();
    mFitData->vertices(points);
    return true;
}

bool KvGeImpNurbCurve3d::fitPointAt(int i, KvGePoint3d& point) const {
    if (!mFitData || i < 0 || i >= mFitData->numControlPoints()) return false;
    point = mFitData->controlPointAt(i);
    return true;
}

bool KvGeImpNurbCurve3d::fitTangentAt(int i, KvGeVector3d& vector) const {
    // Tangents are counted apart from the points, so the index is checked against numTangents.
    if (!mFitData || i < 0 || i >= mFitData->numTangents()) return false;
    vector = mFitData->tangentAt(i);
    return true;
}

bool KvGeImpNurbCurve3d::getFitTangents(KvGeVector3d& start, KvGeVector3d& end) const {
    bool startGiven = false;
    bool endGiven = false;
    return getFitTangents(start, end, startGiven, endGiven);
}

bool KvGeImpNurbCurve3d::getFitTangents(KvGeVector3d& start, KvGeVector3d& end, bool& startGiven,
                                        bool& endGiven) const {
    if (!mFitData) return false;
    startGiven = mFitData->startTangent(start);
    endGiven = mFitData->endTangent(end);
    // A tangent that was not given comes back as the zero vector, so the outputs are defined in
    // either case.
    if (!startGiven) start = KvGeVector3d();
    if (!endGiven) end = KvGeVector3d();
    return true;
}

bool KvGeImpNurbCurve3d::getFitTolerance(KvGeTol& tol) const {
    if (!mFitData) return false;
    tol = mFitData->tolerance();
    return true;
}

// Common end of the edits to fit points, end tangents and tolerance. The old evaluator goes first,
// then the curve is interpolated again from the changed fit data and the change is announced.
void KvGeImpNurbCurve3d::refit() {
    dropEvaluator();
    interpolateFitData();
    notifyModified();
}

bool KvGeImpNurbCurve3d::insertFitPointAt(int i, const KvGePoint3d& point) {
    // An index equal to the number of points is allowed here and appends; the other fit point
    // methods require an existing one.
    if (!mFitData || i < 0 || i > mFitData->numControlPoints() || !kvGeIsFinite(point)) return false;
    mFitData->insertAt(i, point);
    refit();
    return true;
}

bool KvGeImpNurbCurve3d::removeFitPointAt(int i) {
    if (!mFitData || i < 0 || i >= mFitData->numControlPoints()) return false;
    mFitData->removeAt(i);
    refit();
    return true;
}

bool KvGeImpNurbCurve3d::setFitPointAt(int i, const KvGePoint3d& point) {
    if (!mFitData || i < 0 || i >= mFitData->numControlPoints() || !kvGeIsFinite(point))
        return false;
    mFitData->setPointAt(i, point);
    refit();
    return true;
}

bool KvGeImpNurbCurve3d::setFitTangentAt(int i, const KvGeVector3d& vector) {
    if (!mFitData || i < 0 || i >= mFitData->numTangents()) return false;
    mFitData->setTangentAt(i, vector);
    refit();
    return true;
}

bool KvGeImpNurbCurve3d::setFitData(const KvGePoint3dArray& points,
                                    const KvGeVector3d& startTangent,
                                    const KvGeVector3d& endTangent, const KvGeTol& tolerance) {
    // Checked before the fit data is created or overwritten, so a refused call leaves the curve as
    // it was.
    if (!allFinite(points)) return false;
    if (!mFitData) mFitData = new (KvGeImpFitData3d::allocTag(), this) KvGeImpFitData3d();
    if (!mFitData) return false;
    mFitData->set(points, tolerance, false);
    mFitData->setStartTangent(startTangent);
    mFitData->setEndTangent(endTangent);
    refit();
    return true;
}

bool KvGeImpNurbCurve3d::setFitData(const KvGeKnotVector& knots, const KvGePoint3dArray& points,
                                    const KvGeVector3d& startTangent,
                                    const KvGeVector3d& endTangent, const KvGeTol& tolerance,
                                    bool isPeriodic) {
    // One parameter is needed per fit point, finite and never descending. These are parameters of
    // the points, not the knots of the curve.
    if (!allFinite(points) || knots.length() != points.length()) return false;
    for (int i = 0; i < knots.length(); ++i)
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return false;
    if (!mFitData) mFitData = new (KvGeImpFitData3d::allocTag(), this) KvGeImpFitData3d();
    if (!mFitData) return false;
    mFitData->set(knots, points, tolerance, isPeriodic);
    mFitData->setStartTangent(startTangent);
    mFitData->setEndTangent(endTangent);
    refit();
    return true;
}

bool KvGeImpNurbCurve3d::setFitData(int degree, const KvGePoint3dArray& points,
                                    const KvGeTol& tolerance) {
    if (degree < 1 || degree > kvGeNurbsMaxDegree || !allFinite(points)) return false;
    if (!mFitData) mFitData = new (KvGeImpFitData3d::allocTag(), this) KvGeImpFitData3d();
    if (!mFitData) return false;
    mFitData->set(points, tolerance, false);
    // The interpolation takes its parameters from the fit data, so set has to come first. The
    // degree is the caller's, which is why this does not end in refit.
    interpolateGlobal(degree, points, mFitData->knots(), false);
    notifyModified();
    return true;
}

bool KvGeImpNurbCurve3d::setFitTangents(const KvGeVector3d& start, const KvGeVector3d& end) {
    if (!mFitData) return false;
    mFitData->setStartTangent(start);
    mFitData->setEndTangent(end);
    refit();
    return true;
}

bool KvGeImpNurbCurve3d::setFitTangents(const KvGeVector3d& start, const KvGeVector3d& end,
                                        bool startGiven, bool endGiven) {
    if (!mFitData) return false;
    // An end whose flag is false loses any tangent it had, instead of keeping the former one.
    if (startGiven)
        mFitData->setStartTangent(start);
    else
        mFitData->clearStartTangent();
    if (endGiven)
        mFitData->setEndTangent(end);
    else
        mFitData->clearEndTangent();
    refit();
    return true;
}

bool KvGeImpNurbCurve3d::setFitTolerance(const KvGeTol& tol) {
    if (!mFitData) return false;
    mFitData->setTolerance(tol);
    refit();
    return true;
}

bool KvGeImpNurbCurve3d::removeFitData() {
    // Returns false when there is nothing to remove. The curve's knots and control points stay, so
    // its shape does not change; only the link to the fit points is lost.
    if (!mFitData) return false;
    delete mFitData;
    mFitData = nullptr;
    dropEvaluator();
    notifyModified();
    return true;
}

bool KvGeImpNurbCurve3d::tidyFitData() {
    if (!mFitData) return false;
    // Only the fit data is thinned out. The curve is not interpolated again and keeps its shape.
    mFitData->removeCoincidentPoints();
    return true;
}

// Attaches fit data to a curve that is already defined, without interpolating it, so the points
// and tangents have to suit the curve as it stands.
bool KvGeImpNurbCurve3d::attachFitData(const KvGePoint3dArray& points,
                                       const KvGeVector3d& startTangent,
                                       const KvGeVector3d& endTangent, bool startGiven,
                                       bool endGiven, const KvGeTol& tolerance) {
    // Built apart from the curve and held by a unique_ptr, so every refusal frees it and leaves
    // the former fit data in place.
    std::unique_ptr<KvGeImpFitData3d> fit(new (KvGeImpFitData3d::allocTag(), this) KvGeImpFitData3d(
        points, startTangent, endTangent, startGiven, endGiven, tolerance));
    // Arrays that could not be copied leave fit data short of what was given.
    const int tangents = (startGiven ? 1 : 0) + (endGiven ? 1 : 0);
    // One parameter per point and one tangent per flag set are expected; with only the start
    // tangent given, numTangents has to be 1.
    if (!fit || fit->numControlPoints() != points.length() ||
        fit->knots().length() != points.length() || fit->numTangents() != tangents)
        return false;
    // The old fit data goes only once the new one is complete, and release hands the ownership
    // over to the curve.
    delete mFitData;
    mFitData = fit.release();
    return true;
}
