/*
 * Runs a planar NURBS curve on the 3-D implementation. Constructors build a KvGeImpNurbCurve3d,
 * from lifted points and vectors or from another entity's implementation, and bind it under the
 * 2-D type code. Later calls fetch it through nurbsImp(), lift planar arguments on the way in and
 * drop points and vectors on the way out. Scalars, knots and weights pass through unchanged. A
 * handle without an implementation is tolerated: queries return a neutral value or false, and
 * chained modifiers do nothing.
 */
#include "kernel/splines/nurbs/KvGeNurbCurve2d.h"

#include "kernel/entities/arcs/KvGeEllipArc2d.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/linear/KvGeLinearEnt2d.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/nurbs/KvGeLiftArrays2d.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "kernel/splines/polyline/KvGePolyline2d.h"

// The new-expression is evaluated before the delegated constructor runs, so at that moment "this"
// is only an address handed to the allocator; no base or member exists yet. The constructors below
// that delegate work the same way.
KvGeNurbCurve2d::KvGeNurbCurve2d() noexcept
    : KvGeNurbCurve2d(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(),
                      KvGeEntityType::kNurbCurve2d) {}

// The lifted array is a temporary that dies when the initializer ends, so the implementation must
// not keep a reference to it. The same holds for the other lifted arrays passed in this file.
KvGeNurbCurve2d::KvGeNurbCurve2d(int degree, const KvGeKnotVector& knots,
                                 const KvGePoint2dArray& controlPoints, bool isPeriodic)
    : KvGeNurbCurve2d(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(
                          degree, knots, kvGeLiftPoints(controlPoints), isPeriodic),
                      KvGeEntityType::kNurbCurve2d) {}

// Weights are scalars and need no lifting; they go to the implementation beside the lifted points,
// and their count is not compared with the number of points here.
KvGeNurbCurve2d::KvGeNurbCurve2d(int degree, const KvGeKnotVector& knots,
                                 const KvGePoint2dArray& controlPoints,
                                 const KvGeDoubleArray& weights, bool isPeriodic)
    : KvGeNurbCurve2d(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(
                          degree, knots, kvGeLiftPoints(controlPoints), weights, isPeriodic),
                      KvGeEntityType::kNurbCurve2d) {}

KvGeNurbCurve2d::KvGeNurbCurve2d(const KvGePoint2dArray& fitPoints, const KvGeTol& fitTolerance)
    : KvGeNurbCurve2d(new (KvGeImpNurbCurve3d::allocTag(), this)
                          KvGeImpNurbCurve3d(kvGeLiftPoints(fitPoints), fitTolerance),
                      KvGeEntityType::kNurbCurve2d) {}

// Takes an array of tangents, lifted like the points, where the next constructor takes just the
// two end tangents. The array lengths are not compared here.
KvGeNurbCurve2d::KvGeNurbCurve2d(const KvGePoint2dArray& fitPoints,
                                 const KvGeVector2dArray& fitTangents, const KvGeTol& fitTolerance,
                                 bool isPeriodic)
    : KvGeNurbCurve2d(
          new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(
              kvGeLiftPoints(fitPoints), kvGeLiftVectors(fitTangents), fitTolerance, isPeriodic),
          KvGeEntityType::kNurbCurve2d) {}

// The two flags are forwarded as they are, without looking at the vectors. A zero tangent with its
// flag left true is therefore passed on as given, whereas setFitTangents() works the flags out
// from the lengths.
KvGeNurbCurve2d::KvGeNurbCurve2d(const KvGePoint2dArray& fitPoints,
                                 const KvGeVector2d& startTangent, const KvGeVector2d& endTangent,
                                 bool startTangentGiven, bool endTangentGiven,
                                 const KvGeTol& fitTolerance)
    : KvGeNurbCurve2d(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(
                          kvGeLiftPoints(fitPoints), kvGeLift(startTangent), kvGeLift(endTangent),
                          startTangentGiven, endTangentGiven, fitTolerance),
                      KvGeEntityType::kNurbCurve2d) {}

// Uses bind() in the body instead of delegating, because the source's implementation has to be
// fetched and tested before it is known which constructor to call.
KvGeNurbCurve2d::KvGeNurbCurve2d(int degree, const KvGePolyline2d& fitPolyline, bool isPeriodic) {
    // The cast is unchecked: it relies on a 2-D polyline handle being backed by KvGeImpPolyline3d.
    // Casting null gives null, which the next statement handles.
    const auto* polyline = static_cast<const KvGeImpPolyline3d*>(fitPolyline.impEntity());
    // A source without an implementation yields an empty curve, so the new handle is bound either
    // way and its later calls reach a real object.
    bind(polyline ? new (KvGeImpNurbCurve3d::allocTag(), this)
                        KvGeImpNurbCurve3d(degree, *polyline, isPeriodic)
                  : new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(),
         KvGeEntityType::kNurbCurve2d);
}

// Same pattern as the polyline constructor: unchecked cast to the arc's 3-D implementation,
// conversion if there is one, an empty curve if not.
KvGeNurbCurve2d::KvGeNurbCurve2d(const KvGeEllipArc2d& ellipse) {
    const auto* arc = static_cast<const KvGeImpEllipArc3d*>(ellipse.impEntity());
    bind(arc ? new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(*arc)
             : new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(),
         KvGeEntityType::kNurbCurve2d);
}

// Accepts the linear base handle, so one constructor serves whatever derives from it. Here too a
// missing implementation gives an empty curve.
KvGeNurbCurve2d::KvGeNurbCurve2d(const KvGeLinearEnt2d& linear) {
    const auto* line = static_cast<const KvGeImpLinearEnt3d*>(linear.impEntity());
    bind(line ? new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(*line)
              : new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(),
         KvGeEntityType::kNurbCurve2d);
}

// Common end of the delegating constructors. The type code is a separate argument because the
// implementation class is the 3-D one and cannot tell by its class that it serves a planar handle.
KvGeNurbCurve2d::KvGeNurbCurve2d(KvGeImpNurbCurve3d* imp, int code2d) noexcept {
    bind(imp, code2d);
}

// The base does all the work; this override exists so that the result has the derived type and
// calls can be chained on it.
KvGeNurbCurve2d& KvGeNurbCurve2d::operator=(const KvGeNurbCurve2d& other) noexcept {
    KvGeSplineEnt2d::operator=(other);
    return *this;
}

// Returns null when nothing is bound, so callers test it before use. The unchecked cast holds only
// while mImp was bound by this class's constructors or copied from another such handle. Being
// const, it still gives a mutable pointer, so constness of the handle does not protect the
// implementation.
KvGeImpNurbCurve3d* KvGeNurbCurve2d::nurbsImp() const noexcept {
    return static_cast<KvGeImpNurbCurve3d*>(mImp);
}

// ---------------------------------------------------------------- fit data

int KvGeNurbCurve2d::numFitPoints() const { return nurbsImp() ? nurbsImp()->numFitPoints() : 0; }

// The result goes through a local 3-D point, and the caller's point is written only on success.
// The index is left to the implementation to judge.
bool KvGeNurbCurve2d::fitPointAt(int index, KvGePoint2d& point) const {
    KvGePoint3d p;
    if (!nurbsImp() || !nurbsImp()->fitPointAt(index, p)) return false;
    point = kvGeDrop(p);
    return true;
}

// False means either that there is no implementation or that it refused the change; callers cannot
// tell the two apart. The && also skips the lifting when there is nothing to call.
bool KvGeNurbCurve2d::insertFitPointAt(int index, const KvGePoint2d& point) {
    return nurbsImp() && nurbsImp()->insertFitPointAt(index, kvGeLift(point));
}

bool KvGeNurbCurve2d::removeFitPointAt(int index) {
    return nurbsImp() && nurbsImp()->removeFitPointAt(index);
}

bool KvGeNurbCurve2d::setFitPointAt(int index, const KvGePoint2d& point) {
    return nurbsImp() && nurbsImp()->setFitPointAt(index, kvGeLift(point));
}

bool KvGeNurbCurve2d::getFitData(KvGePoint2dArray& fitPoints, KvGeTol& fitTolerance,
                                 bool& tangentsGiven, KvGeVector2d& startTangent,
                                 KvGeVector2d& endTangent) const {
    // Points and tangents arrive in 3-D locals and are dropped only after success, so on failure
    // the caller's versions keep their values. The tolerance and the flag have no 3-D form and are
    // handed over directly, so they lack that guarantee.
    KvGePoint3dArray points;
    KvGeVector3d start, end;
    if (!nurbsImp() || !nurbsImp()->getFitData(points, fitTolerance, tangentsGiven, start, end))
        return false;
    kvGeDropPoints(points, fitPoints);
    startTangent = kvGeDrop(start);
    endTangent = kvGeDrop(end);
    return true;
}

// Returns the handle for chaining, so unlike the bool methods above it gives no sign when there
// was no implementation to update.
KvGeNurbCurve2d& KvGeNurbCurve2d::setFitData(const KvGePoint2dArray& fitPoints,
                                             const KvGeVector2d& startTangent,
                                             const KvGeVector2d& endTangent,
                                             const KvGeTol& fitTolerance) {
    if (nurbsImp())
        nurbsImp()->setFitData(kvGeLiftPoints(fitPoints), kvGeLift(startTangent),
                               kvGeLift(endTangent), fitTolerance);
    return *this;
}

KvGeNurbCurve2d& KvGeNurbCurve2d::setFitData(const KvGeKnotVector& fitKnots,
                                             const KvGePoint2dArray& fitPoints,
                                             const KvGeVector2d& startTangent,
                                             const KvGeVector2d& endTangent,
                                             const KvGeTol& fitTolerance, bool isPeriodic) {
    if (nurbsImp())
        nurbsImp()->setFitData(fitKnots, kvGeLiftPoints(fitPoints), kvGeLift(startTangent),
                               kvGeLift(endTangent), fitTolerance, isPeriodic);
    return *this;
}

// Takes a degree in place of tangents; the lifted points and the tolerance are all else that is
// passed.
KvGeNurbCurve2d& KvGeNurbCurve2d::setFitData(int degree, const KvGePoint2dArray& fitPoints,
                                             const KvGeTol& fitTolerance) {
    if (nurbsImp()) nurbsImp()->setFitData(degree, kvGeLiftPoints(fitPoints), fitTolerance);
    return *this;
}

// Both outputs stay untouched when this returns false, because the dropping comes after the test.
bool KvGeNurbCurve2d::getFitTangents(KvGeVector2d& startTangent, KvGeVector2d& endTangent) const {
    KvGeVector3d start, end;
    if (!nurbsImp() || !nurbsImp()->getFitTangents(start, end)) return false;
    startTangent = kvGeDrop(start);
    endTangent = kvGeDrop(end);
    return true;
}

bool KvGeNurbCurve2d::setFitTangents(const KvGeVector2d& startTangent,
                                     const KvGeVector2d& endTangent) {
    const KvGeVector3d start = kvGeLift(startTangent);
    const KvGeVector3d end = kvGeLift(endTangent);
    // The flags come from the lifted vectors' lengths. For start (0, 0) and end (0, 2) they are
    // false and true, so only the end tangent is passed as given.
    return nurbsImp() && nurbsImp()->setFitTangents(start, end, !start.isZeroLength(kvGeGlobalTol),
                                                    !end.isZeroLength(kvGeGlobalTol));
}

bool KvGeNurbCurve2d::getFitTolerance(KvGeTol& fitTolerance) const {
    return nurbsImp() && nurbsImp()->getFitTolerance(fitTolerance);
}

bool KvGeNurbCurve2d::setFitTolerance(const KvGeTol& fitTolerance) {
    return nurbsImp() && nurbsImp()->setFitTolerance(fitTolerance);
}

bool KvGeNurbCurve2d::removeFitData() { return nurbsImp() && nurbsImp()->removeFitData(); }

// -------------------------------------------------------------- definition

void KvGeNurbCurve2d::getDefinitionData(int& degree, bool& isRational, bool& isPeriodic,
                                        KvGeKnotVector& knots, KvGePoint2dArray& controlPoints,
                                        KvGeDoubleArray& weights) const {
    // There is no return value to report this: all six outputs keep what the caller had in them,
    // so initialise them if the handle may be empty.
    if (!nurbsImp()) return;
    KvGePoint3dArray points;
    nurbsImp()->getDefinitionData(degree, isRational, isPeriodic, knots, points, weights);
    // Replaces the former contents of controlPoints. It is the only output needing conversion,
    // since knots and weights are the same numbers in the plane and in space.
    kvGeDropPoints(points, controlPoints);
}

int KvGeNurbCurve2d::evaluationMode() const {
    return nurbsImp() ? nurbsImp()->evaluationMode() : 0;
}

KvGeNurbCurve2d& KvGeNurbCurve2d::setEvaluationMode(int mode) {
    if (nurbsImp()) nurbsImp()->setEvaluationMode(mode);
    return *this;
}

int KvGeNurbCurve2d::numWeights() const { return nurbsImp() ? nurbsImp()->numWeights() : 0; }

// Without an implementation the answer is 1.0, the neutral weight: a curve whose weights are all 1
// equals its non-rational form.
double KvGeNurbCurve2d::weightAt(int index) const {
    return nurbsImp() ? nurbsImp()->weightAt(index) : 1.0;
}

KvGeNurbCurve2d& KvGeNurbCurve2d::setWeightAt(int index, double weight) {
    if (nurbsImp()) nurbsImp()->setWeightAt(index, weight);
    return *this;
}

// ------------------------------------------------------------ knots, forms

KvGeNurbCurve2d& KvGeNurbCurve2d::ensureKnot(double param) {
    // The second argument is fixed at 1 here and in insertKnot(), so callers of the 2-D handle
    // cannot choose it.
    if (nurbsImp()) nurbsImp()->ensureKnot(param, 1);
    return *this;
}

KvGeNurbCurve2d& KvGeNurbCurve2d::insertKnot(double param) {
    if (nurbsImp()) nurbsImp()->insertKnot(param, 1);
    return *this;
}

KvGeNurbCurve2d& KvGeNurbCurve2d::raiseDegree(int increment) {
    if (nurbsImp()) nurbsImp()->raiseDegree(increment);
    return *this;
}

// Returns the length of params after the call, so count and array agree. Without an implementation
// it returns 0 and leaves params as it was; go by the count then, not by the array. findG1Breaks()
// behaves alike.
int KvGeNurbCurve2d::findC1Breaks(KvGeDoubleArray& params, const KvGeTol& tol) const {
    if (!nurbsImp()) return 0;
    nurbsImp()->findC1Breaks(params, tol);
    return params.length();
}

int KvGeNurbCurve2d::findG1Breaks(KvGeDoubleArray& params, const KvGeTol& tol) const {
    if (!nurbsImp()) return 0;
    nurbsImp()->findG1Breaks(params, tol);
    return params.length();
}

// Parameters need no conversion, because lifting a curve into space does not change its
// parametrisation.
KvGeNurbCurve2d& KvGeNurbCurve2d::trimToParams(double newStart, double newEnd) {
    if (nurbsImp()) nurbsImp()->trimToParams(newStart, newEnd);
    return *this;
}

// Needs an implementation on both sides; if either is missing, this curve stays as it is and the
// caller is not told.
KvGeNurbCurve2d& KvGeNurbCurve2d::appendCurve(const KvGeNurbCurve2d& other) {
    if (nurbsImp() && other.nurbsImp()) nurbsImp()->appendCurve(*other.nurbsImp());
    return *this;
}

KvGeNurbCurve2d& KvGeNurbCurve2d::closeCurve() {
    if (nurbsImp()) nurbsImp()->closeCurve();
    return *this;
}

KvGeNurbCurve2d& KvGeNurbCurve2d::openCurve() {
    if (nurbsImp()) nurbsImp()->openCurve();
    return *this;
}

KvGeNurbCurve2d& KvGeNurbCurve2d::convertToPeriodic() {
    if (nurbsImp()) nurbsImp()->convertToPeriodic();
    return *this;
}

KvGeNurbCurve2d& KvGeNurbCurve2d::convertToNonPeriodic() {
    if (nurbsImp()) nurbsImp()->convertToNonPeriodic();
    return *this;
}

// The weight is passed on unchecked. As with the conversions above, the same handle comes back,
// changed in place.
KvGeNurbCurve2d& KvGeNurbCurve2d::convertToRational(double weight) {
    if (nurbsImp()) nurbsImp()->convertToRational(weight);
    return *this;
}
