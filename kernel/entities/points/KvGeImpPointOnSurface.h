#pragma once

#include "kernel/entities/points/KvGeImpPointEnt3d.h"
#include "kernel/entities/surface/KvGeSurfaceEvalRecord.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGeVector2d.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeImpSurface;

// The point of a surface at a parameter (u, v). It fills its evaluation
// record lazily through the surface's fillEvalRecord and evalNormal and keeps
// the values until the parameter, the surface or the transform changes.
// While it has a surface it is linked to it under "PointOnSurface_Surface",
// so the surface's notices reach it and the surface cannot be deleted from
// under it. Type 8, with no 2-D form.
//
// A transform applied to it is accumulated on top of the surface: evaluation
// then describes the transformed surface, while the surface stays as it is.
class KvGeImpPointOnSurface : public KvGeImpPointEnt3d {
public:
    static constexpr const char* kSurfaceRelation = "PointOnSurface_Surface";

    KvGeImpPointOnSurface() noexcept;
    explicit KvGeImpPointOnSurface(const KvGeImpSurface* surface);
    KvGeImpPointOnSurface(const KvGeImpSurface* surface, const KvGePoint2d& uv);
    // Same surface, parameter and values; no evaluator cache; its own copy of
    // the transform.
    KvGeImpPointOnSurface(const KvGeImpPointOnSurface& other);
    ~KvGeImpPointOnSurface() override;
    // As the copy, then notifies modified.
    KvGeImpPointOnSurface& operator=(const KvGeImpPointOnSurface& other);

    const KvGeImpSurface* surface() const noexcept { return mSurface; }
    const KvGePoint2d& parameter() const noexcept { return mRecord.parameter(); }
    // The accumulated transform, or null.
    const KvGeMatrix3d* transform() const noexcept { return mRecord.transform(); }

    // Binds to another surface (null detaches), dropping the transform and
    // the cached values; nothing happens for the current surface. When the
    // link cannot be made it is left detached.
    void setSurface(const KvGeImpSurface* surface);
    // Always clears the values and notifies modified, even for the current uv.
    void setParameter(const KvGePoint2d& uv);
    // For callers that already know the point at uv.
    void presetPoint(const KvGePoint2d& uv, const KvGePoint3d& point);

    // Without a surface the evaluations give the origin or the zero vector,
    // and the forms with a parameter do not store it.
    KvGePoint3d point() const override;
    KvGePoint3d pointAtParameter(const KvGePoint2d& uv);
    KvGePoint3d pointAt(const KvGeImpSurface* surface, const KvGePoint2d& uv);
    KvGeVector3d normal() const;
    // These evaluate the normal afresh.
    KvGeVector3d normalAtParameter(const KvGePoint2d& uv);
    KvGeVector3d normalAt(const KvGeImpSurface* surface, const KvGePoint2d& uv);
    // Order 1 or 2; any other order is the zero vector.
    KvGeVector3d uDerivative(int order) const;
    KvGeVector3d vDerivative(int order) const;
    KvGeVector3d uDerivativeAtParameter(int order, const KvGePoint2d& uv);
    KvGeVector3d vDerivativeAtParameter(int order, const KvGePoint2d& uv);
    KvGeVector3d uDerivativeAt(int order, const KvGeImpSurface* surface, const KvGePoint2d& uv);
    KvGeVector3d vDerivativeAt(int order, const KvGeImpSurface* surface, const KvGePoint2d& uv);
    KvGeVector3d mixedPartial() const;
    KvGeVector3d mixedPartialAtParameter(const KvGePoint2d& uv);
    KvGeVector3d mixedPartialAt(const KvGeImpSurface* surface, const KvGePoint2d& uv);
    // du Su + dv Sv.
    KvGeVector3d tangentVector(const KvGeVector2d& dudv) const;
    KvGeVector3d tangentVectorAtParameter(const KvGeVector2d& dudv, const KvGePoint2d& uv);
    KvGeVector3d tangentVectorAt(const KvGeVector2d& dudv, const KvGeImpSurface* surface,
                                 const KvGePoint2d& uv);
    // The (du, dv) whose tangent du Su + dv Sv is the least-squares match of
    // w; where Su and Sv are parallel, the shortest such (du, dv).
    KvGeVector2d parameterVector(const KvGeVector3d& w) const;
    KvGeVector2d parameterVectorAtParameter(const KvGeVector3d& w, const KvGePoint2d& uv);
    KvGeVector2d parameterVectorAt(const KvGeVector3d& w, const KvGeImpSurface* surface,
                                   const KvGePoint2d& uv);

    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;

    // Same code, same or equal surfaces, same transforms and equal points;
    // the parameters are not compared.
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& xform) override;

protected:
    void onPartnerModified(const DependencyLink* link) override;
    void onPartnerDeleted(const DependencyLink* link) override;

private:
    // Fills the record up to `order` when the value under `bit` is not current.
    void ensure(int order, std::uint16_t bit) const;
    // Clears the valid bits; the evaluator cache stays for the next fill.
    void invalidate() noexcept;
    void copyRecordFrom(const KvGeImpPointOnSurface& other);

    const KvGeImpSurface* mSurface = nullptr;
    // Filled by queries: a cache, not state.
    mutable SurfaceEvalRecord mRecord;
};
