/*
 * Gives a 3-D NURBS curve its outer face over the KvGeImpNurbCurve3d that does the work.
 * Constructors build that object from definition data, fit points or another entity and hand it to
 * bind(). Later queries and edits reach it through nurbsImp(), while assignment goes through the
 * base class. Indices, degrees and parameters are passed on unchecked, so their ranges are for the
 * implementation to judge. The null test is repeated in each forwarding call: without an
 * implementation a query gives a fixed answer and an edit changes nothing.
 */
#include "kernel/splines/nurbs/KvGeNurbCurve3d.h"

#include "kernel/entities/arcs/KvGeEllipArc3d.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/linear/KvGeLinearEnt3d.h"
#include "kernel/splines/nurbs/KvGeImpNurbCurve3d.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"
#include "kernel/splines/polyline/KvGePolyline3d.h"

// The noexcept also covers the allocation and the implementation's constructor: an exception from
// either would end in std::terminate, not in the caller.
KvGeNurbCurve3d::KvGeNurbCurve3d() noexcept {
    // The handle's own address goes to the allocation function, in the place where
    // KvGeImpOffsetCurve3d::copyNear passes its neighbour. A new constructor should keep this
    // form.
    bind(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d());
}

KvGeNurbCurve3d::KvGeNurbCurve3d(int degree, const KvGeKnotVector& knots,
                                 const KvGePoint3dArray& controlPoints, bool isPeriodic) {
    // The form without weights picks its own implementation constructor, so no empty weight array
    // has to stand for a curve without weights.
    bind(new (KvGeImpNurbCurve3d::allocTag(), this)
             KvGeImpNurbCurve3d(degree, knots, controlPoints, isPeriodic));
}

KvGeNurbCurve3d::KvGeNurbCurve3d(int degree, const KvGeKnotVector& knots,
                                 const KvGePoint3dArray& controlPoints,
                                 const KvGeDoubleArray& weights, bool isPeriodic) {
    bind(new (KvGeImpNurbCurve3d::allocTag(), this)
             KvGeImpNurbCurve3d(degree, knots, controlPoints, weights, isPeriodic));
}

KvGeNurbCurve3d::KvGeNurbCurve3d(const KvGePoint3dArray& fitPoints, const KvGeTol& fitTolerance) {
    bind(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(fitPoints, fitTolerance));
}

KvGeNurbCurve3d::KvGeNurbCurve3d(const KvGePoint3dArray& fitPoints,
                                 const KvGeVector3dArray& fitTangents, const KvGeTol& fitTolerance,
                                 bool isPeriodic) {
    bind(new (KvGeImpNurbCurve3d::allocTag(), this)
             KvGeImpNurbCurve3d(fitPoints, fitTangents, fitTolerance, isPeriodic));
}

KvGeNurbCurve3d::KvGeNurbCurve3d(const KvGePoint3dArray& fitPoints,
                                 const KvGeVector3d& startTangent, const KvGeVector3d& endTangent,
                                 bool startTangentGiven, bool endTangentGiven,
                                 const KvGeTol& fitTolerance) {
    // Both vectors are passed on even when their flag is false; nothing is dropped or zeroed on
    // the way.
    bind(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(
        fitPoints, startTangent, endTangent, startTangentGiven, endTangentGiven, fitTolerance));
}

// A polyline handle without an implementation still yields a usable curve, but degree and
// isPeriodic are then dropped: asked for degree 3, the caller gets the default constructor's
// degree 1 segment.
KvGeNurbCurve3d::KvGeNurbCurve3d(int degree, const KvGePolyline3d& fitPolyline, bool isPeriodic) {
    // The cast is not checked at run time. It relies on a polyline handle holding a
    // KvGeImpPolyline3d, and it needs that class's full definition, hence the include.
    const auto* polyline = static_cast<const KvGeImpPolyline3d*>(fitPolyline.impEntity());
    if (polyline)
        bind(new (KvGeImpNurbCurve3d::allocTag(), this)
                 KvGeImpNurbCurve3d(degree, *polyline, isPeriodic));
    else
        bind(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d());
}

KvGeNurbCurve3d::KvGeNurbCurve3d(const KvGeEllipArc3d& ellipse) {
    const auto* arc = static_cast<const KvGeImpEllipArc3d*>(ellipse.impEntity());
    // The test must come before *arc, since the implementation's constructor takes the object and
    // not a pointer. The other branch binds the default curve, so that the handle is not left
    // without an implementation.
    if (arc)
        bind(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(*arc));
    else
        bind(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d());
}

KvGeNurbCurve3d::KvGeNurbCurve3d(const KvGeLinearEnt3d& linear) {
    // The parameter is the general linear handle, so the cast goes no further than
    // KvGeImpLinearEnt3d; which kind of linear entity it is plays no part here.
    const auto* line = static_cast<const KvGeImpLinearEnt3d*>(linear.impEntity());
    if (line)
        bind(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d(*line));
    else
        bind(new (KvGeImpNurbCurve3d::allocTag(), this) KvGeImpNurbCurve3d());
}

KvGeNurbCurve3d& KvGeNurbCurve3d::operator=(const KvGeNurbCurve3d& other) noexcept {
    // This class has no data members, so the base assignment covers its whole state. A field added
    // here would have to be copied in this operator too.
    KvGeSplineEnt3d::operator=(other);
    return *this;
}

// A const handle still gives out a pointer to a mutable implementation, so the compiler will not
// stop a const method here from calling an edit. Keeping queries read-only is up to whoever writes
// them.
KvGeImpNurbCurve3d* KvGeNurbCurve3d::nurbsImp() const noexcept {
    // Unchecked, and right only while mImp holds a KvGeImpNurbCurve3d; the constructors above bind
    // nothing else. A null mImp stays null through the cast, which is what the callers test for.
    return static_cast<KvGeImpNurbCurve3d*>(mImp);
}

// ---------------------------------------------------------------- fit data

int KvGeNurbCurve3d::numFitPoints() const { return nurbsImp() ? nurbsImp()->numFitPoints() : 0; }

// False has two causes that the caller cannot tell apart: no implementation, or a refusal by it.
// In the first case && stops early and point keeps its old value.
bool KvGeNurbCurve3d::fitPointAt(int index, KvGePoint3d& point) const {
    return nurbsImp() && nurbsImp()->fitPointAt(index, point);
}

bool KvGeNurbCurve3d::insertFitPointAt(int index, const KvGePoint3d& point) {
    return nurbsImp() && nurbsImp()->insertFitPointAt(index, point);
}

bool KvGeNurbCurve3d::removeFitPointAt(int index) {
    return nurbsImp() && nurbsImp()->removeFitPointAt(index);
}

bool KvGeNurbCurve3d::setFitPointAt(int index, const KvGePoint3d& point) {
    return nurbsImp() && nurbsImp()->setFitPointAt(index, point);
}

bool KvGeNurbCurve3d::getFitData(KvGePoint3dArray& fitPoints, KvGeTol& fitTolerance,
                                 bool& tangentsGiven, KvGeVector3d& startTangent,
                                 KvGeVector3d& endTangent) const {
    // Without an implementation none of the five outputs is written, so they may be read only
    // after a true result.
    return nurbsImp() &&
           nurbsImp()->getFitData(fitPoints, fitTolerance, tangentsGiven, startTangent, endTangent);
}

KvGeNurbCurve3d& KvGeNurbCurve3d::setFitData(const KvGePoint3dArray& fitPoints,
                                             const KvGeVector3d& startTangent,
                                             const KvGeVector3d& endTangent,
                                             const KvGeTol& fitTolerance) {
    // The handle is returned either way, so the result does not show whether the new fit data was
    // taken.
    if (nurbsImp()) nurbsImp()->setFitData(fitPoints, startTangent, endTangent, fitTolerance);
    return *this;
}

KvGeNurbCurve3d& KvGeNurbCurve3d::setFitData(const KvGeKnotVector& fitKnots,
                                             const KvGePoint3dArray& fitPoints,
                                             const KvGeVector3d& startTangent,
                                             const KvGeVector3d& endTangent,
                                             const KvGeTol& fitTolerance, bool isPeriodic) {
    if (nurbsImp())
        nurbsImp()->setFitData(fitKnots, fitPoints, startTangent, endTangent, fitTolerance,
                               isPeriodic);
    return *this;
}

KvGeNurbCurve3d& KvGeNurbCurve3d::setFitData(int degree, const KvGePoint3dArray& fitPoints,
                                             const KvGeTol& fitTolerance) {
    if (nurbsImp()) nurbsImp()->setFitData(degree, fitPoints, fitTolerance);
    return *this;
}

bool KvGeNurbCurve3d::getFitTangents(KvGeVector3d& startTangent, KvGeVector3d& endTangent) const {
    return nurbsImp() && nurbsImp()->getFitTangents(startTangent, endTangent);
}

bool KvGeNurbCurve3d::getFitTangents(KvGeVector3d& startTangent, KvGeVector3d& endTangent,
                                     bool& startGiven, bool& endGiven) const {
    return nurbsImp() && nurbsImp()->getFitTangents(startTangent, endTangent, startGiven, endGiven);
}

bool KvGeNurbCurve3d::setFitTangents(const KvGeVector3d& startTangent,
                                     const KvGeVector3d& endTangent) {
    return nurbsImp() && nurbsImp()->setFitTangents(startTangent, endTangent);
}

bool KvGeNurbCurve3d::setFitTangents(const KvGeVector3d& startTangent,
                                     const KvGeVector3d& endTangent, bool startGiven,
                                     bool endGiven) {
    return nurbsImp() && nurbsImp()->setFitTangents(startTangent, endTangent, startGiven, endGiven);
}

bool KvGeNurbCurve3d::getFitTolerance(KvGeTol& fitTolerance) const {
    return nurbsImp() && nurbsImp()->getFitTolerance(fitTolerance);
}

bool KvGeNurbCurve3d::setFitTolerance(const KvGeTol& fitTolerance) {
    return nurbsImp() && nurbsImp()->setFitTolerance(fitTolerance);
}

bool KvGeNurbCurve3d::removeFitData() { return nurbsImp() && nurbsImp()->removeFitData(); }

// -------------------------------------------------------------- definition

void KvGeNurbCurve3d::getDefinitionData(int& degree, bool& isRational, bool& isPeriodic,
                                        KvGeKnotVector& knots, KvGePoint3dArray& controlPoints,
                                        KvGeDoubleArray& weights) const {
    // With no implementation the six outputs stay as they were, and a void method cannot say so.
    // Callers should set them beforehand.
    if (nurbsImp())
        nurbsImp()->getDefinitionData(degree, isRational, isPeriodic, knots, controlPoints,
                                      weights);
}

int KvGeNurbCurve3d::evaluationMode() const {
    return nurbsImp() ? nurbsImp()->evaluationMode() : 0;
}

KvGeNurbCurve3d& KvGeNurbCurve3d::setEvaluationMode(int mode) {
    if (nurbsImp()) nurbsImp()->setEvaluationMode(mode);
    return *this;
}

int KvGeNurbCurve3d::numWeights() const { return nurbsImp() ? nurbsImp()->numWeights() : 0; }

double KvGeNurbCurve3d::weightAt(int index) const {
    // 1.0 is the neutral weight: a curve whose weights are all 1 is the same as one without
    // weights. It goes with numWeights() answering 0 when there is no implementation.
    return nurbsImp() ? nurbsImp()->weightAt(index) : 1.0;
}

KvGeNurbCurve3d& KvGeNurbCurve3d::setWeightAt(int index, double weight) {
    if (nurbsImp()) nurbsImp()->setWeightAt(index, weight);
    return *this;
}

// ------------------------------------------------------------ knots, forms

KvGeNurbCurve3d& KvGeNurbCurve3d::ensureKnot(double param) {
    // The second argument is fixed at 1 here and in insertKnot(), so users of the handle cannot
    // choose it.
    if (nurbsImp()) nurbsImp()->ensureKnot(param, 1);
    return *this;
}

KvGeNurbCurve3d& KvGeNurbCurve3d::insertKnot(double param) {
    if (nurbsImp()) nurbsImp()->insertKnot(param, 1);
    return *this;
}

KvGeNurbCurve3d& KvGeNurbCurve3d::raiseDegree(int increment) {
    if (nurbsImp()) nurbsImp()->raiseDegree(increment);
    return *this;
}

int KvGeNurbCurve3d::findC1Breaks(KvGeDoubleArray& params, const KvGeTol& tol) const {
    // Leaves params uncleared: an array that came in with 3 entries still has 3 while the result
    // is 0. Go by the returned count here, not by the array's length.
    if (!nurbsImp()) return 0;
    nurbsImp()->findC1Breaks(params, tol);
    // The count is the array's whole length after the call, not a number reported by the
    // implementation.
    return params.length();
}

int KvGeNurbCurve3d::findG1Breaks(KvGeDoubleArray& params, const KvGeTol& tol) const {
    if (!nurbsImp()) return 0;
    nurbsImp()->findG1Breaks(params, tol);
    return params.length();
}

KvGeNurbCurve3d& KvGeNurbCurve3d::trimToParams(double newStart, double newEnd) {
    // The two parameters are neither ordered nor clamped before they are passed on.
    if (nurbsImp()) nurbsImp()->trimToParams(newStart, newEnd);
    return *this;
}

KvGeNurbCurve3d& KvGeNurbCurve3d::appendCurve(const KvGeNurbCurve3d& other) {
    // Both handles need an implementation, otherwise this curve stays as it is. In
    // c.appendCurve(c) the implementation receives itself as the argument.
    if (nurbsImp() && other.nurbsImp()) nurbsImp()->appendCurve(*other.nurbsImp());
    return *this;
}

KvGeNurbCurve3d& KvGeNurbCurve3d::closeCurve() {
    if (nurbsImp()) nurbsImp()->closeCurve();
    return *this;
}

KvGeNurbCurve3d& KvGeNurbCurve3d::openCurve() {
    if (nurbsImp()) nurbsImp()->openCurve();
    return *this;
}

KvGeNurbCurve3d& KvGeNurbCurve3d::convertToPeriodic() {
    if (nurbsImp()) nurbsImp()->convertToPeriodic();
    return *this;
}

KvGeNurbCurve3d& KvGeNurbCurve3d::convertToNonPeriodic() {
    if (nurbsImp()) nurbsImp()->convertToNonPeriodic();
    return *this;
}

KvGeNurbCurve3d& KvGeNurbCurve3d::convertToRational(double weight) {
    // The weight is handed over as given, with no test for zero or negative values.
    if (nurbsImp()) nurbsImp()->convertToRational(weight);
    return *this;
}
