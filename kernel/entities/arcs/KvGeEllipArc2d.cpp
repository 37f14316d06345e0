/*
 * Gives elliptical arcs in the plane their public behaviour while the geometry itself lives in the
 * spatial implementation KvGeImpEllipArc3d. Points and vectors pass through kvGeLift on the way in
 * and kvGeDrop on the way out, whereas radii and angles go through unchanged. Constructors store
 * the implementation in mImp and attach it with attach2d; the other methods then work on it
 * through arcImp(). While mImp is null, getters return zero or default values, tests such as
 * isInside return false, and setters do nothing.
 */
#include "kernel/entities/arcs/KvGeEllipArc2d.h"

#include "kernel/entities/arcs/KvGeCircArc2d.h"
#include "kernel/entities/arcs/KvGeArcCrossingForms.h"
#include "kernel/entities/linear/KvGeLinearEnt2d.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/core/KvGeLift2d.h"

KvGeEllipArc2d::KvGeEllipArc2d() noexcept {
    auto* imp = new (KvGeImpEllipArc3d::allocTag(), this) KvGeImpEllipArc3d;
    mImp = imp;
    // attach2d, not the attach of the spatial handles, because this handle derives from
    // KvGeCurve2d.
    if (imp) imp->attach2d(this, KvGeEntityType::kEllipArc2d);
}

KvGeEllipArc2d::KvGeEllipArc2d(const KvGeCircArc2d& arc) noexcept {
    const KvGeImpEntity3d* source = arc.impEntity();
    // A circular arc's handle holds the same implementation class, so its object can be duplicated
    // by copyNear and the result cast without conversion. attach2d then ties the result to this
    // handle under the elliptical type. A source without an implementation leaves this handle
    // without one too.
    auto* imp = source ? static_cast<KvGeImpEllipArc3d*>(source->copyNear(this)) : nullptr;
    mImp = imp;
    if (imp) imp->attach2d(this, KvGeEntityType::kEllipArc2d);
}

KvGeEllipArc2d::KvGeEllipArc2d(const KvGePoint2d& center, const KvGeVector2d& majorAxis,
                               const KvGeVector2d& minorAxis, double majorRadius,
                               double minorRadius) noexcept {
    // No angles are passed; the constructor below, with its two extra arguments, is the one that
    // limits the arc.
    auto* imp = new (KvGeImpEllipArc3d::allocTag(), this) KvGeImpEllipArc3d(
        kvGeLift(center), kvGeLift(majorAxis), kvGeLift(minorAxis), majorRadius, minorRadius);
    mImp = imp;
    if (imp) imp->attach2d(this, KvGeEntityType::kEllipArc2d);
}

KvGeEllipArc2d::KvGeEllipArc2d(const KvGePoint2d& center, const KvGeVector2d& majorAxis,
                               const KvGeVector2d& minorAxis, double majorRadius,
                               double minorRadius, double startAngle, double endAngle) noexcept {
    auto* imp = new (KvGeImpEllipArc3d::allocTag(), this)
        KvGeImpEllipArc3d(kvGeLift(center), kvGeLift(majorAxis), kvGeLift(minorAxis),
                          majorRadius, minorRadius, startAngle, endAngle);
    mImp = imp;
    if (imp) imp->attach2d(this, KvGeEntityType::kEllipArc2d);
}

KvGeEllipArc2d& KvGeEllipArc2d::operator=(const KvGeEllipArc2d& other) noexcept {
    KvGeCurve2d::operator=(other);
    return *this;
}

KvGeImpEllipArc3d* KvGeEllipArc2d::arcImp() const noexcept {
    // Unchecked cast, valid as long as nothing but a KvGeImpEllipArc3d is put into mImp; a new
    // constructor has to keep to that.
    return static_cast<KvGeImpEllipArc3d*>(mImp);
}

KvGePoint2d KvGeEllipArc2d::center() const {
    return arcImp() ? kvGeDrop(arcImp()->center()) : KvGePoint2d();
}

KvGeVector2d KvGeEllipArc2d::majorAxis() const {
    return arcImp() ? kvGeDrop(arcImp()->majorAxis()) : KvGeVector2d();
}

KvGeVector2d KvGeEllipArc2d::minorAxis() const {
    return arcImp() ? kvGeDrop(arcImp()->minorAxis()) : KvGeVector2d();
}

double KvGeEllipArc2d::majorRadius() const { return arcImp() ? arcImp()->majorRadius() : 0.0; }

double KvGeEllipArc2d::minorRadius() const { return arcImp() ? arcImp()->minorRadius() : 0.0; }

double KvGeEllipArc2d::startAng() const { return arcImp() ? arcImp()->startAng() : 0.0; }

double KvGeEllipArc2d::endAng() const { return arcImp() ? arcImp()->endAng() : 0.0; }

KvGePoint2d KvGeEllipArc2d::startPoint() const {
    return arcImp() ? kvGeDrop(arcImp()->startPoint()) : KvGePoint2d();
}

KvGePoint2d KvGeEllipArc2d::endPoint() const {
    return arcImp() ? kvGeDrop(arcImp()->endPoint()) : KvGePoint2d();
}

bool KvGeEllipArc2d::isCircular(const KvGeTol& tol) const {
    return arcImp() && arcImp()->isCircular(tol);
}

// Only the sign of z matters, since both axes lie in the plane. Major axis (1, 0) with minor axis
// (0, -1) gives 1 * -1 - 0 * 0 = -1, hence clockwise; minor axis (0, 1) gives +1, hence not. A
// missing implementation also answers false.
bool KvGeEllipArc2d::isClockWise() const { return arcImp() && arcImp()->normal().z < 0.0; }

bool KvGeEllipArc2d::intersectWith(const KvGeLinearEnt2d& line, int& count, KvGePoint2d& p1,
                                   KvGePoint2d& p2, const KvGeTol& tol) const {
    // The 2d points go directly to withLine, so no kvGeDrop is needed here.
    return KvGeArcCrossingForms::withLine(mImp, line.impEntity(), count, p1, p2, tol);
}

bool KvGeEllipArc2d::isInside(const KvGePoint2d& point, const KvGeTol& tol) const {
    return arcImp() && arcImp()->isInside(kvGeLift(point), tol);
}

KvGeEllipArc2d& KvGeEllipArc2d::set(const KvGeCircArc2d& arc) {
    const auto* other = static_cast<const KvGeImpEllipArc3d*>(arc.impEntity());
    if (arcImp() && other)
        arcImp()->set(other->center(), other->majorAxis(), other->minorAxis(),
                      other->majorRadius(), other->minorRadius(), other->startAng(),
                      other->endAng());
    return *this;
}

KvGeEllipArc2d& KvGeEllipArc2d::set(const KvGePoint2d& center, const KvGeVector2d& majorAxis,
                                    const KvGeVector2d& minorAxis, double majorRadius,
                                    double minorRadius) {
    if (arcImp())
        arcImp()->set(kvGeLift(center), kvGeLift(majorAxis), kvGeLift(minorAxis), majorRadius,
                      minorRadius);
    return *this;
}

KvGeEllipArc2d& KvGeEllipArc2d::set(const KvGePoint2d& center, const KvGeVector2d& majorAxis,
                                    const KvGeVector2d& minorAxis, double majorRadius,
                                    double minorRadius, double startAngle, double endAngle) {
    if (arcImp())
        arcImp()->set(kvGeLift(center), kvGeLift(majorAxis), kvGeLift(minorAxis), majorRadius,
                      minorRadius, startAngle, endAngle);
    return *this;
}

KvGeEllipArc2d& KvGeEllipArc2d::setAngles(double startAngle, double endAngle) {
    if (arcImp()) arcImp()->setAngles(startAngle, endAngle, true);
    return *this;
}

KvGeEllipArc2d& KvGeEllipArc2d::setAxes(const KvGeVector2d& majorAxis,
                                        const KvGeVector2d& minorAxis) {
    // Both axes are replaced together; radii, centre and angles are not passed. Exchanging the
    // direction of one axis alone reverses what isClockWise reports.
    if (arcImp()) arcImp()->setAxes(kvGeLift(majorAxis), kvGeLift(minorAxis));
    return *this;
}

KvGeEllipArc2d& KvGeEllipArc2d::setCenter(const KvGePoint2d& center) {
    if (arcImp()) arcImp()->setCenter(kvGeLift(center));
    return *this;
}

KvGeEllipArc2d& KvGeEllipArc2d::setMajorRadius(double radius) {
    // setRadii takes both values, so the other one is read back and passed again. With radii 5 and
    // 3, setMajorRadius(4) calls setRadii(4, 3). Nothing here compares the two, so a major radius
    // below the minor one is passed on as given.
    if (arcImp()) arcImp()->setRadii(radius, arcImp()->minorRadius());
    return *this;
}

KvGeEllipArc2d& KvGeEllipArc2d::setMinorRadius(double radius) {
    // Mirror of setMajorRadius: the current major radius fills the first place, the new value the
    // second.
    if (arcImp()) arcImp()->setRadii(arcImp()->majorRadius(), radius);
    return *this;
}
