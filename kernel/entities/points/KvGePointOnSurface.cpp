/*
 * Forwards the queries and setters of a point-on-surface handle to the implementation it creates
 * near itself and attaches under its type code. Surface arguments are reduced to their
 * implementations before they are passed on, and the evaluation itself happens in the
 * implementation. Queries come in up to three forms: at the current state, at a new parameter, and
 * on a new surface at a parameter. Each method tests for a missing implementation first and then
 * answers with a default value, or leaves the handle as it is.
 */
#include "kernel/entities/points/KvGePointOnSurface.h"

#include "kernel/entities/points/KvGeImpPointOnSurface.h"
#include "kernel/entities/surface/KvGeImpSurface.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/entities/surface/KvGeSurface.h"

namespace {

// Unchecked cast: it relies on a surface handle holding a surface implementation.
const KvGeImpSurface* impOf(const KvGeSurface& surface) noexcept {
    return static_cast<const KvGeImpSurface*>(surface.impEntity());
}

}  // namespace

// Delegates so that the default point gets its implementation and attachment in the same way as
// one on a caller's surface.
KvGePointOnSurface::KvGePointOnSurface() : KvGePointOnSurface(KvGePlane::kXYPlane) {}

KvGePointOnSurface::KvGePointOnSurface(const KvGeSurface& surface) {
    auto* imp = new (KvGeImpPointOnSurface::allocTag(), this) KvGeImpPointOnSurface(impOf(surface));
    mImp = imp;
    // Attaching needs a live implementation. When the new-expression gives null, mImp stays null
    // and every query below falls back to its default.
    if (imp) imp->attach(this, KvGeEntityType::kPointOnSurface);
}

KvGePointOnSurface::KvGePointOnSurface(const KvGeSurface& surface, const KvGePoint2d& param) {
    auto* imp = new (KvGeImpPointOnSurface::allocTag(), this)
        KvGeImpPointOnSurface(impOf(surface), param);
    mImp = imp;
    if (imp) imp->attach(this, KvGeEntityType::kPointOnSurface);
}

// Two overloads keep constness: const queries reach only const members of the implementation,
// while the forms that take a parameter or a surface need the mutable one.
const KvGeImpPointOnSurface* KvGePointOnSurface::imp() const noexcept {
    return static_cast<const KvGeImpPointOnSurface*>(mImp);
}

KvGeImpPointOnSurface* KvGePointOnSurface::imp() noexcept {
    return static_cast<KvGeImpPointOnSurface*>(mImp);
}

const KvGeSurface* KvGePointOnSurface::surface() const {
    // mImp is tested before imp() is used, because imp() only casts and passes a null on. A null
    // surface covers both an empty handle and a point that is linked to no surface.
    const KvGeImpSurface* surface = mImp ? imp()->surface() : nullptr;
    if (!surface) return nullptr;
    // Remembering a borrowing handle is bookkeeping, not a change of the surface.
    KvGeEntity3d* handle = const_cast<KvGeImpSurface*>(surface)->entity3d(true);
    // A surface's borrowing handles are surface handles; one a caller attached
    // is taken only when it is one.
    return dynamic_cast<const KvGeSurface*>(handle);
}

KvGePointOnSurface& KvGePointOnSurface::setSurface(const KvGeSurface& surface) {
    // Passes on the implementation and not the handle, so surface() finds a handle through the
    // surface itself.
    if (mImp) imp()->setSurface(impOf(surface));
    return *this;
}

KvGePoint2d KvGePointOnSurface::parameter() const {
    // (0, 0) is also what an empty handle reports, so this value alone does not show that a
    // surface is present.
    return mImp ? imp()->parameter() : KvGePoint2d();
}

KvGePointOnSurface& KvGePointOnSurface::setParameter(const KvGePoint2d& param) {
    if (mImp) imp()->setParameter(param);
    return *this;
}

KvGePoint3d KvGePointOnSurface::point() const { return mImp ? imp()->point() : KvGePoint3d(); }

KvGePoint3d KvGePointOnSurface::point(const KvGePoint2d& param) {
    return mImp ? imp()->pointAtParameter(param) : KvGePoint3d();
}

KvGePoint3d KvGePointOnSurface::point(const KvGeSurface& surface, const KvGePoint2d& param) {
    // Surface and parameter go down in one call, which leaves the order of relinking and
    // evaluating to the implementation.
    return mImp ? imp()->pointAt(impOf(surface), param) : KvGePoint3d();
}

KvGeVector3d KvGePointOnSurface::uDeriv(int order) const {
    // The order is passed on unchecked; its range is a matter for the implementation.
    return mImp ? imp()->uDerivative(order) : KvGeVector3d();
}

KvGeVector3d KvGePointOnSurface::uDeriv(int order, const KvGePoint2d& param) {
    return mImp ? imp()->uDerivativeAtParameter(order, param) : KvGeVector3d();
}

KvGeVector3d KvGePointOnSurface::uDeriv(int order, const KvGeSurface& surface,
                                        const KvGePoint2d& param) {
    return mImp ? imp()->uDerivativeAt(order, impOf(surface), param) : KvGeVector3d();
}

KvGeVector3d KvGePointOnSurface::vDeriv(int order) const {
    // Mirrors uDeriv with the other parameter direction; both read the same stored surface and
    // parameter.
    return mImp ? imp()->vDerivative(order) : KvGeVector3d();
}

KvGeVector3d KvGePointOnSurface::vDeriv(int order, const KvGePoint2d& param) {
    return mImp ? imp()->vDerivativeAtParameter(order, param) : KvGeVector3d();
}

KvGeVector3d KvGePointOnSurface::vDeriv(int order, const KvGeSurface& surface,
                                        const KvGePoint2d& param) {
    return mImp ? imp()->vDerivativeAt(order, impOf(surface), param) : KvGeVector3d();
}

KvGeVector3d KvGePointOnSurface::mixedPartial() const {
    // Takes no order, unlike uDeriv and vDeriv: it stands for the single derivative taken once in
    // u and once in v.
    return mImp ? imp()->mixedPartial() : KvGeVector3d();
}

KvGeVector3d KvGePointOnSurface::mixedPartial(const KvGePoint2d& param) {
    return mImp ? imp()->mixedPartialAtParameter(param) : KvGeVector3d();
}

KvGeVector3d KvGePointOnSurface::mixedPartial(const KvGeSurface& surface,
                                              const KvGePoint2d& param) {
    return mImp ? imp()->mixedPartialAt(impOf(surface), param) : KvGeVector3d();
}

KvGeVector3d KvGePointOnSurface::normal() const {
    // The fallback is the zero vector, which has no direction, so a caller that needs one must
    // test for it before normalizing.
    return mImp ? imp()->normal() : KvGeVector3d();
}

KvGeVector3d KvGePointOnSurface::normal(const KvGePoint2d& param) {
    return mImp ? imp()->normalAtParameter(param) : KvGeVector3d();
}

KvGeVector3d KvGePointOnSurface::normal(const KvGeSurface& surface, const KvGePoint2d& param) {
    return mImp ? imp()->normalAt(impOf(surface), param) : KvGeVector3d();
}

KvGeVector3d KvGePointOnSurface::tangent(const KvGeVector2d& dudv) const {
    // With first partials (1, 0, 0) and (0, 2, 0), dudv = (3, 1) gives (3, 2, 0).
    return mImp ? imp()->tangentVector(dudv) : KvGeVector3d();
}

KvGeVector3d KvGePointOnSurface::tangent(const KvGeVector2d& dudv, const KvGePoint2d& param) {
    return mImp ? imp()->tangentVectorAtParameter(dudv, param) : KvGeVector3d();
}

KvGeVector3d KvGePointOnSurface::tangent(const KvGeVector2d& dudv, const KvGeSurface& surface,
                                         const KvGePoint2d& param) {
    return mImp ? imp()->tangentVectorAt(dudv, impOf(surface), param) : KvGeVector3d();
}

KvGeVector2d KvGePointOnSurface::inverseTangent(const KvGeVector3d& vector) const {
    // Goes from space back to parameters: with the partials (1, 0, 0) and (0, 2, 0), the vector
    // (3, 2, 0) gives (3, 1).
    return mImp ? imp()->parameterVector(vector) : KvGeVector2d();
}

KvGeVector2d KvGePointOnSurface::inverseTangent(const KvGeVector3d& vector,
                                                const KvGePoint2d& param) {
    return mImp ? imp()->parameterVectorAtParameter(vector, param) : KvGeVector2d();
}

KvGeVector2d KvGePointOnSurface::inverseTangent(const KvGeVector3d& vector,
                                                const KvGeSurface& surface,
                                                const KvGePoint2d& param) {
    // The vector is a 3-D direction in space and param a location on the surface; only param and
    // surface decide which partials are used.
    return mImp ? imp()->parameterVectorAt(vector, impOf(surface), param) : KvGeVector2d();
}
