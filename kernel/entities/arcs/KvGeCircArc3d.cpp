/*
 * Gives circular arcs in space their public behaviour on top of KvGeImpEllipArc3d, the
 * implementation the elliptical arcs use too, by handing it one radius twice. A constructor
 * creates that object, stores it in mImp and attaches it under the type kCircArc3d; later calls
 * reach it through arcImp(). Crossings with circles, lines and planes go to KvGeArcCrossingForms
 * instead. While mImp is null, the getters answer zero or a default point or vector, and the
 * setters leave the geometry alone. Setters return the handle, so calls can be chained.
 */
#include "kernel/entities/arcs/KvGeCircArc3d.h"

#include <cmath>

#include "kernel/entities/arcs/KvGeArcCrossingForms.h"
#include "kernel/entities/linear/KvGeLinearEnt3d.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/linear/KvGeLine3d.h"
#include "kernel/entities/surface/KvGePlanarEnt.h"
#include "kernel/entities/surface/KvGePlane.h"

namespace {

// The implementation made next to the handle, attached as a circular arc.
template <class... Args>
KvGeImpEllipArc3d* newArc(KvGeCircArc3d* handle, Args... args) noexcept {
    // The handle's address goes to the placement form of new together with allocTag(). Callers
    // test the result for null before they attach it. As the helper is noexcept, an exception
    // leaving the implementation's constructor would end the program, even for the three-point
    // constructor, which is not noexcept itself.
    return new (KvGeImpEllipArc3d::allocTag(), handle) KvGeImpEllipArc3d(args...);
}

}  // namespace

KvGeCircArc3d::KvGeCircArc3d() noexcept {
    auto* imp = newArc(this);
    // Stored even when it is null: that is the state the null tests in the methods below look for.
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kCircArc3d);
}

KvGeCircArc3d::KvGeCircArc3d(const KvGePoint3d& center, const KvGeVector3d& normal,
                             double radius) noexcept {
    // No reference direction is passed, so the place of angle 0 on the circle is left to the
    // implementation. Where the start of the arc matters, the constructor with refVec fixes it.
    auto* imp = newArc(this, center, normal, radius);
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kCircArc3d);
}

KvGeCircArc3d::KvGeCircArc3d(const KvGePoint3d& center, const KvGeVector3d& normal,
                             const KvGeVector3d& refVec, double radius, double startAngle,
                             double endAngle) noexcept {
    // The order normal x refVec sets the sense of the arc: counter-clockwise seen from the tip of
    // the normal. With normal (0, 0, 1) and refVec (1, 0, 0) the second axis is (0, 1, 0), so
    // radius 2 puts angle pi/2 at center + (0, 2, 0). Swapped operands would give (0, -1, 0) and
    // run the arc backwards.
    auto* imp = newArc(this, center, refVec, normal.crossProduct(refVec), radius, radius,
                       startAngle, endAngle);
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kCircArc3d);
}

KvGeCircArc3d& KvGeCircArc3d::operator=(const KvGeCircArc3d& other) noexcept {
    // The class adds no data members to its base, so assigning the base part covers the whole
    // handle.
    KvGeCurve3d::operator=(other);
    return *this;
}

KvGeImpEllipArc3d* KvGeCircArc3d::arcImp() const noexcept {
    // The cast is unchecked. It holds because the constructors here put nothing but a
    // KvGeImpEllipArc3d, or null, into mImp; a null stays null through the cast.
    return static_cast<KvGeImpEllipArc3d*>(mImp);
}

KvGePoint3d KvGeCircArc3d::center() const { return arcImp() ? arcImp()->center() : KvGePoint3d(); }

double KvGeCircArc3d::radius() const { return arcImp() ? arcImp()->majorRadius() : 0.0; }

double KvGeCircArc3d::startAngle() const { return arcImp() ? arcImp()->startAng() : 0.0; }

double KvGeCircArc3d::endAngle() const { return arcImp() ? arcImp()->endAng() : 0.0; }

KvGePoint3d KvGeCircArc3d::startPoint() const {
    return arcImp() ? arcImp()->startPoint() : KvGePoint3d();
}

KvGePoint3d KvGeCircArc3d::endPoint() const {
    return arcImp() ? arcImp()->endPoint() : KvGePoint3d();
}

KvGeVector3d KvGeCircArc3d::refVec() const {
    // The reference vector is not stored on its own: it is the major axis, passed as the first
    // axis by the constructor and by setAxes.
    return arcImp() ? arcImp()->majorAxis() : KvGeVector3d();
}

KvGeVector3d KvGeCircArc3d::normal() const {
    return arcImp() ? arcImp()->normal() : KvGeVector3d();
}

void KvGeCircArc3d::getPlane(KvGePlane& plane) const {
    auto* planeImp = static_cast<KvGeImpPlanarEnt*>(plane.impEntity());
    // Writes into the implementation that the caller's plane already owns a pointer to; the plane
    // is left as it was if either side has none.
    if (arcImp() && planeImp) arcImp()->getPlane(*planeImp);
}

KvGePoint3d KvGeCircArc3d::closestPointToPlane(const KvGePlanarEnt& plane,
                                               KvGePoint3d& pointOnPlane,
                                               const KvGeTol& tol) const {
    const auto* planeImp = static_cast<const KvGeImpPlanarEnt*>(plane.impEntity());
    KvGePoint3d onArc;
    // The plane's implementation does the search: it returns its own point and fills onArc through
    // the reference. If either implementation is missing, pointOnPlane keeps its old value and the
    // default point is returned, which cannot be told from a real answer at the origin.
    if (arcImp() && planeImp) pointOnPlane = planeImp->closestPointToCurve(*arcImp(), onArc, tol);
    return onArc;
}

bool KvGeCircArc3d::intersectWith(const KvGeCircArc3d& arc, int& count, KvGePoint3d& p1,
                                  KvGePoint3d& p2, const KvGeTol& tol) const {
    // Both implementation pointers are handed on as they are, without a null test here, and the
    // helper's answer is returned unchanged.
    return KvGeArcCrossingForms::withCircle(mImp, arc.impEntity(), count, p1, p2, tol);
}

bool KvGeCircArc3d::intersectWith(const KvGeLinearEnt3d& line, int& count, KvGePoint3d& p1,
                                  KvGePoint3d& p2, const KvGeTol& tol) const {
    return KvGeArcCrossingForms::withLine(mImp, line.impEntity(), count, p1, p2, tol);
}

bool KvGeCircArc3d::intersectWith(const KvGePlanarEnt& plane, int& count, KvGePoint3d& p1,
                                  KvGePoint3d& p2, const KvGeTol& tol) const {
    return KvGeArcCrossingForms::withPlane(mImp, plane.impEntity(), count, p1, p2, tol);
}

bool KvGeCircArc3d::projIntersectWith(const KvGeLinearEnt3d& line, const KvGeVector3d& projDir,
                                      int& count, KvGePoint3d& onArc1, KvGePoint3d& onArc2,
                                      KvGePoint3d& onLine1, KvGePoint3d& onLine2,
                                      const KvGeTol& tol) const {
    // The points come in two pairs, arc first and line second; the order of the arguments has to
    // match, as all four have the same type and a swap would still compile.
    return KvGeArcCrossingForms::seenAlong(mImp, line.impEntity(), projDir, count, onArc1, onArc2,
                                           onLine1, onLine2, tol);
}

bool KvGeCircArc3d::isInside(const KvGePoint3d& point, const KvGeTol& tol) const {
    return arcImp() && arcImp()->isInside(point, tol);
}

KvGeCircArc3d& KvGeCircArc3d::set(const KvGePoint3d& center, const KvGeVector3d& normal,
                                  double radius) {
    if (arcImp()) arcImp()->set(center, normal, radius);
    return *this;
}

KvGeCircArc3d& KvGeCircArc3d::set(const KvGePoint3d& center, const KvGeVector3d& normal,
                                  const KvGeVector3d& refVec, double radius, double startAngle,
                                  double endAngle) {
    if (arcImp())
        arcImp()->set(center, refVec, normal.crossProduct(refVec), radius, radius, startAngle,
                      endAngle);
    return *this;
}

KvGeCircArc3d& KvGeCircArc3d::setAngles(double startAngle, double endAngle) {
    if (arcImp()) arcImp()->setAngles(startAngle, endAngle, true);
    return *this;
}

KvGeCircArc3d& KvGeCircArc3d::setAxes(const KvGeVector3d& normal, const KvGeVector3d& refVec) {
    // The implementation takes the in-plane axes, not the normal, so the arguments change places:
    // refVec goes first and the normal only enters through the cross product.
    if (arcImp()) arcImp()->setAxes(refVec, normal.crossProduct(refVec));
    return *this;
}

KvGeCircArc3d& KvGeCircArc3d::setCenter(const KvGePoint3d& center) {
    if (arcImp()) arcImp()->setCenter(center);
    return *this;
}

KvGeCircArc3d& KvGeCircArc3d::setRadius(double radius) {
    // Both radii change in one call, so the arc stays circular.
    if (arcImp()) arcImp()->setRadii(radius, radius);
    return *this;
}

bool KvGeCircArc3d::tangent(const KvGePoint3d& point, KvGeLine3d& line,
                            const KvGeTol& tol) const {
    auto* lineImp = static_cast<KvGeImpLinearEnt3d*>(line.impEntity());
    return arcImp() && lineImp && arcImp()->tangentLine(point, *lineImp, tol);
}

bool KvGeCircArc3d::tangent(const KvGePoint3d& point, KvGeLine3d& line, const KvGeTol& tol,
                            int& status) const {
    // Set before the null tests, so a missing implementation yields false with kOk. The returned
    // bool has to be read as well as the status.
    status = KvGeArcStatus::kOk;
    auto* lineImp = static_cast<KvGeImpLinearEnt3d*>(line.impEntity());
    return arcImp() && lineImp && arcImp()->tangentThrough(point, *lineImp, tol, status);
}

// ---------------------------------------------------------- constructions

KvGeCircArc3d::KvGeCircArc3d(const KvGePoint3d& p1, const KvGePoint3d& p2,
                             const KvGePoint3d& p3) {
    // A constructor has no status to return. Where the points may coincide or lie on one line, the
    // set() with a status argument tells which case occurred.
    auto* imp = newArc(this, p1, p2, p3);
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kCircArc3d);
}

KvGeCircArc3d& KvGeCircArc3d::set(const KvGePoint3d& p1, const KvGePoint3d& p2,
                                  const KvGePoint3d& p3) {
    if (arcImp()) arcImp()->set(p1, p2, p3);
    return *this;
}

KvGeCircArc3d& KvGeCircArc3d::set(const KvGePoint3d& p1, const KvGePoint3d& p2,
                                  const KvGePoint3d& p3, int& status) {
    status = KvGeArcStatus::kOk;
    if (arcImp()) arcImp()->set(p1, p2, p3, status);
    return *this;
}

KvGeCircArc3d& KvGeCircArc3d::set(const KvGeCurve3d& curve1, const KvGeCurve3d& curve2,
                                  const KvGeCurve3d& curve3, double& param1, double& param2,
                                  double& param3, bool& success) {
    // Cleared first, so that a curve without an implementation is reported as failure and not as
    // whatever the caller's variable held.
    success = false;
    const auto* c1 = static_cast<const KvGeImpCurve3d*>(curve1.impEntity());
    const auto* c2 = static_cast<const KvGeImpCurve3d*>(curve2.impEntity());
    const auto* c3 = static_cast<const KvGeImpCurve3d*>(curve3.impEntity());
    if (arcImp() && c1 && c2 && c3)
        arcImp()->setTangentToCurves(*c1, *c2, *c3, param1, param2, param3, success);
    return *this;
}

KvGeCircArc3d& KvGeCircArc3d::set(const KvGeCurve3d& curve1, const KvGeCurve3d& curve2,
                                  double radius, double& param1, double& param2, bool& success) {
    success = false;
    const auto* c1 = static_cast<const KvGeImpCurve3d*>(curve1.impEntity());
    const auto* c2 = static_cast<const KvGeImpCurve3d*>(curve2.impEntity());
    // param1 and param2 go by reference to the implementation; when this call is skipped they keep
    // the caller's values.
    if (arcImp() && c1 && c2) arcImp()->setFillet(*c1, *c2, radius, param1, param2, success);
    return *this;
}
