#pragma once

#include "kernel/entities/points/KvGePointEnt3d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGeVector2d.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeImpPointOnSurface;
class KvGeSurface;

// The point of a surface at a parameter (u, v), type 8, evaluated lazily by
// its implementation. The forms with a surface relink first, those with a
// parameter set it, and both then evaluate. Without a surface the point is
// the origin and every vector is zero.
class KvGePointOnSurface : public KvGePointEnt3d {
public:
    // On the XY plane at (0, 0).
    KvGePointOnSurface();
    explicit KvGePointOnSurface(const KvGeSurface& surface);
    KvGePointOnSurface(const KvGeSurface& surface, const KvGePoint2d& param);
    KvGePointOnSurface(const KvGePointOnSurface& other) noexcept = default;
    KvGePointOnSurface& operator=(const KvGePointOnSurface& other) noexcept = default;
    ~KvGePointOnSurface() override = default;

    // The handle of the surface (one borrowing handle, made once and kept by
    // the surface, when it has none); null without a surface.
    const KvGeSurface* surface() const;
    KvGePointOnSurface& setSurface(const KvGeSurface& surface);
    KvGePoint2d parameter() const;
    KvGePointOnSurface& setParameter(const KvGePoint2d& param);

    KvGePoint3d point() const;
    KvGePoint3d point(const KvGePoint2d& param);
    KvGePoint3d point(const KvGeSurface& surface, const KvGePoint2d& param);

    // Order 1 or 2.
    KvGeVector3d uDeriv(int order) const;
    KvGeVector3d uDeriv(int order, const KvGePoint2d& param);
    KvGeVector3d uDeriv(int order, const KvGeSurface& surface, const KvGePoint2d& param);
    KvGeVector3d vDeriv(int order) const;
    KvGeVector3d vDeriv(int order, const KvGePoint2d& param);
    KvGeVector3d vDeriv(int order, const KvGeSurface& surface, const KvGePoint2d& param);

    KvGeVector3d mixedPartial() const;
    KvGeVector3d mixedPartial(const KvGePoint2d& param);
    KvGeVector3d mixedPartial(const KvGeSurface& surface, const KvGePoint2d& param);

    KvGeVector3d normal() const;
    KvGeVector3d normal(const KvGePoint2d& param);
    KvGeVector3d normal(const KvGeSurface& surface, const KvGePoint2d& param);

    // du Su + dv Sv.
    KvGeVector3d tangent(const KvGeVector2d& dudv) const;
    KvGeVector3d tangent(const KvGeVector2d& dudv, const KvGePoint2d& param);
    KvGeVector3d tangent(const KvGeVector2d& dudv, const KvGeSurface& surface,
                         const KvGePoint2d& param);

    // The (du, dv) whose tangent best matches the vector: the inverse of
    // tangent where the first partials are independent.
    KvGeVector2d inverseTangent(const KvGeVector3d& vector) const;
    KvGeVector2d inverseTangent(const KvGeVector3d& vector, const KvGePoint2d& param);
    KvGeVector2d inverseTangent(const KvGeVector3d& vector, const KvGeSurface& surface,
                                const KvGePoint2d& param);

private:
    const KvGeImpPointOnSurface* imp() const noexcept;
    KvGeImpPointOnSurface* imp() noexcept;
};
