/*
 * Gives elliptical arcs in space their public behaviour by forwarding to a KvGeImpEllipArc3d held
 * in mImp. Constructors build that object, or duplicate the one behind a circular arc, and attach
 * it under the type kEllipArc3d. Getters, setters and isInside then call it directly, line and
 * plane crossings go through KvGeArcCrossingForms, and the closest point to a plane is worked out
 * by the plane's implementation. Each path that calls the arc's own object tests it for null
 * first, so a handle without one gives default answers and ignores setters.
 */
#include "kernel/entities/arcs/KvGeEllipArc3d.h"

#include "kernel/entities/arcs/KvGeCircArc3d.h"
#include "kernel/entities/arcs/KvGeArcCrossingForms.h"
#include "kernel/entities/linear/KvGeLinearEnt3d.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/surface/KvGePlanarEnt.h"
#include "kernel/entities/surface/KvGePlane.h"

KvGeEllipArc3d::KvGeEllipArc3d() noexcept {
    // The default implementation is the same one a default circular arc starts from; only the type
    // passed to attach differs.
    auto* imp = new (KvGeImpEllipArc3d::allocTag(), this) KvGeImpEllipArc3d;
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kEllipArc3d);
}

KvGeEllipArc3d::KvGeEllipArc3d(const KvGeCircArc3d& arc) noexcept {
    const KvGeImpEntity3d* source = arc.impEntity();
    // Works because circular arcs keep their geometry in the same implementation class. The
    // duplicate belongs with this handle, whose address copyNear receives, and attach gives it the
    // elliptical type. With no source the pointer stays null and attach is skipped.
    auto* imp = source ? static_cast<KvGeImpEllipArc3d*>(source->copyNear(this)) : nullptr;
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kEllipArc3d);
}

KvGeEllipArc3d::KvGeEllipArc3d(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                               const KvGeVector3d& minorAxis, double majorRadius,
                               double minorRadius) noexcept {
    // Unlike the circular arc, which derives its second axis from a normal, this one takes both
    // axes from the caller. Their order fixes the sense in which angles run: major (1, 0, 0) with
    // minor (0, 1, 0) runs from x towards y.
    auto* imp = new (KvGeImpEllipArc3d::allocTag(), this)
        KvGeImpEllipArc3d(center, majorAxis, minorAxis, majorRadius, minorRadius);
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kEllipArc3d);
}

KvGeEllipArc3d::KvGeEllipArc3d(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                               const KvGeVector3d& minorAxis, double majorRadius,
                               double minorRadius, double startAngle, double endAngle) noexcept {
    // The angles follow the radii, and all four are plain doubles, so a changed order would
    // compile and give a different arc.
    auto* imp = new (KvGeImpEllipArc3d::allocTag(), this) KvGeImpEllipArc3d(
        center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kEllipArc3d);
}

KvGeEllipArc3d& KvGeEllipArc3d::operator=(const KvGeEllipArc3d& other) noexcept {
    // The handle has no data members beyond those of its base, which makes the base assignment
    // enough.
    KvGeCurve3d::operator=(other);
    return *this;
}

KvGeImpEllipArc3d* KvGeEllipArc3d::arcImp() const noexcept {
    // No run-time check stands behind this cast; it relies on the constructors above storing only
    // this implementation class. The method is const yet returns a pointer to a modifiable object,
    // so const methods must take care not to alter the arc through it.
    return static_cast<KvGeImpEllipArc3d*>(mImp);
}

KvGePoint3d KvGeEllipArc3d::center() const {
    return arcImp() ? arcImp()->center() : KvGePoint3d();
}

KvGeVector3d KvGeEllipArc3d::majorAxis() const {
    return arcImp() ? arcImp()->majorAxis() : KvGeVector3d();
}

KvGeVector3d KvGeEllipArc3d::minorAxis() const {
    return arcImp() ? arcImp()->minorAxis() : KvGeVector3d();
}

double KvGeEllipArc3d::majorRadius() const { return arcImp() ? arcImp()->majorRadius() : 0.0; }

double KvGeEllipArc3d::minorRadius() const { return arcImp() ? arcImp()->minorRadius() : 0.0; }

double KvGeEllipArc3d::startAng() const { return arcImp() ? arcImp()->startAng() : 0.0; }

double KvGeEllipArc3d::endAng() const { return arcImp() ? arcImp()->endAng() : 0.0; }

KvGePoint3d KvGeEllipArc3d::startPoint() const {
    return arcImp() ? arcImp()->startPoint() : KvGePoint3d();
}

KvGePoint3d KvGeEllipArc3d::endPoint() const {
    return arcImp() ? arcImp()->endPoint() : KvGePoint3d();
}

KvGeVector3d KvGeEllipArc3d::normal() const {
    // Asked from the implementation, since the caller supplies only the two axes and no setter
    // here takes a normal.
    return arcImp() ? arcImp()->normal() : KvGeVector3d();
}

bool KvGeEllipArc3d::isCircular(const KvGeTol& tol) const {
    return arcImp() && arcImp()->isCircular(tol);
}

bool KvGeEllipArc3d::intersectWith(const KvGeLinearEnt3d& line, int& count, KvGePoint3d& p1,
                                   KvGePoint3d& p2, const KvGeTol& tol) const {
    // The raw pointers are passed without a null test here; count, p1 and p2 are filled, if at
    // all, by the helper.
    return KvGeArcCrossingForms::withLine(mImp, line.impEntity(), count, p1, p2, tol);
}

bool KvGeEllipArc3d::intersectWith(const KvGePlanarEnt& plane, int& count, KvGePoint3d& p1,
                                   KvGePoint3d& p2, const KvGeTol& tol) const {
    return KvGeArcCrossingForms::withPlane(mImp, plane.impEntity(), count, p1, p2, tol);
}

bool KvGeEllipArc3d::projIntersectWith(const KvGeLinearEnt3d& line, const KvGeVector3d& projDir,
                                       int& count, KvGePoint3d& onArc1, KvGePoint3d& onArc2,
                                       KvGePoint3d& onLine1, KvGePoint3d& onLine2,
                                       const KvGeTol& tol) const {
    // Arc points and line points are separate outputs because the crossing is sought along
    // projDir, where the two curves need not meet in space.
    return KvGeArcCrossingForms::seenAlong(mImp, line.impEntity(), projDir, count, onArc1, onArc2,
                                           onLine1, onLine2, tol);
}

bool KvGeEllipArc3d::isInside(const KvGePoint3d& point, const KvGeTol& tol) const {
    return arcImp() && arcImp()->isInside(point, tol);
}

void KvGeEllipArc3d::getPlane(KvGePlane& plane) const {
    auto* planeImp = static_cast<KvGeImpPlanarEnt*>(plane.impEntity());
    // Both sides need an implementation: the arc's supplies the plane and the other one receives
    // it. Otherwise the caller's plane is unchanged.
    if (arcImp() && planeImp) arcImp()->getPlane(*planeImp);
}

KvGePoint3d KvGeEllipArc3d::closestPointToPlane(const KvGePlanarEnt& plane,
                                                KvGePoint3d& pointOnPlane,
                                                const KvGeTol& tol) const {
    const auto* planeImp = static_cast<const KvGeImpPlanarEnt*>(plane.impEntity());
    KvGePoint3d onArc;
    // One call yields both points: the plane's as the return value, the arc's through onArc. When
    // it is skipped, pointOnPlane is untouched and a default point goes back to the caller.
    if (arcImp() && planeImp) pointOnPlane = planeImp->closestPointToCurve(*arcImp(), onArc, tol);
    return onArc;
}

KvGeEllipArc3d& KvGeEllipArc3d::set(const KvGeCircArc3d& arc) {
    const auto* other = static_cast<const KvGeImpEllipArc3d*>(arc.impEntity());
    if (arcImp() && other)
        arcImp()->set(other->center(), other->majorAxis(), other->minorAxis(),
                      other->majorRadius(), other->minorRadius(), other->startAng(),
                      other->endAng());
    return *this;
}

KvGeEllipArc3d& KvGeEllipArc3d::set(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                                    const KvGeVector3d& minorAxis, double majorRadius,
                                    double minorRadius) {
    // Calls the overload without angles, so an earlier start and end angle are not handed back in;
    // to keep them, pass startAng() and endAng() to the overload below.
    if (arcImp()) arcImp()->set(center, majorAxis, minorAxis, majorRadius, minorRadius);
    return *this;
}

KvGeEllipArc3d& KvGeEllipArc3d::set(const KvGePoint3d& center, const KvGeVector3d& majorAxis,
                                    const KvGeVector3d& minorAxis, double majorRadius,
                                    double minorRadius, double startAngle, double endAngle) {
    if (arcImp())
        arcImp()->set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle,
                      endAngle);
    return *this;
}

KvGeEllipArc3d& KvGeEllipArc3d::setAngles(double startAngle, double endAngle) {
    if (arcImp()) arcImp()->setAngles(startAngle, endAngle, true);
    return *this;
}

KvGeEllipArc3d& KvGeEllipArc3d::setAxes(const KvGeVector3d& majorAxis,
                                        const KvGeVector3d& minorAxis) {
    // Both axes go in as given, with no test here that they are perpendicular or of unit length.
    if (arcImp()) arcImp()->setAxes(majorAxis, minorAxis);
    return *this;
}

KvGeEllipArc3d& KvGeEllipArc3d::setCenter(const KvGePoint3d& center) {
    if (arcImp()) arcImp()->setCenter(center);
    return *this;
}

KvGeEllipArc3d& KvGeEllipArc3d::setMajorRadius(double radius) {
    // The minor radius is read back because setRadii expects the pair. From radii 6 and 2,
    // setMajorRadius(8) passes 8 and 2.
    if (arcImp()) arcImp()->setRadii(radius, arcImp()->minorRadius());
    return *this;
}

KvGeEllipArc3d& KvGeEllipArc3d::setMinorRadius(double radius) {
    // The major radius keeps its place as first argument. From radii 6 and 2, a new value of 6
    // passes 6 and 6, a circle in shape, while the handle is still attached as kEllipArc3d.
    if (arcImp()) arcImp()->setRadii(arcImp()->majorRadius(), radius);
    return *this;
}
