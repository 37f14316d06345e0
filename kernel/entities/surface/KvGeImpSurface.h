#pragma once

#include <cstdint>

#include "kernel/entities/core/KvGeImpEntity3d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeImpCurve3d;
class KvGeImpInterval;
class KvGeImpPointOnCurve3d;
class KvGeImpPointOnSurface;
class SurfaceEvalRecord;

// Implementation base of every surface: the planar entities and the surface
// kinds of the extension library. It holds the reversed-normal flag and gives
// defaults for what can be said through other operations: distances through
// closest points, parameters through the point on a surface, membership
// through parameters and the envelope, boundary points through the boundary
// curves. Evaluation, envelopes and the closest points themselves belong to
// each surface class.
//
// Queries are const. The links a query makes (scratch points on the surface)
// are bookkeeping, not geometry.
class KvGeImpSurface : public KvGeImpEntity3d {
public:
    // The four boundary curves of getBoundaryCurves, null where missing.
    using BoundaryCurves = KvGeImpCurve3d* [4];

    explicit KvGeImpSurface(bool reversed = false) noexcept;
    // The entity part and the reversed-normal bit.
    KvGeImpSurface(const KvGeImpSurface& other) noexcept;
    KvGeImpSurface& operator=(const KvGeImpSurface& other) noexcept;
    ~KvGeImpSurface() override;

    // Kind 28.
    bool isKindOf(int code, bool asPublic) const override;
    // The same object; else the same public type and orientation and equal
    // envelopes. Classes with geometry of their own compare it too.
    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    // isOnWithParam with a scratch parameter.
    bool isOn(const KvGePoint3d& p, const KvGeTol& tol) const override;

    // ---------------------------------------------------- surface interface

    virtual KvGePoint2d paramOf(const KvGePoint3d& point, const KvGeTol& tol) const;
    // uv is written in any case.
    virtual bool isOnWithParam(const KvGePoint3d& point, KvGePoint2d& uv,
                               const KvGeTol& tol) const;
    // New curves, owned by the caller; true when at least one exists.
    virtual bool getBoundaryCurves(BoundaryCurves& curves) const = 0;
    virtual KvGePoint3d closestBoundaryPointTo(const KvGePoint3d& point,
                                               const KvGeTol& tol) const;
    // The boundary point; the curve's point goes out.
    virtual KvGePoint3d closestBoundaryPointToCurve(const KvGeImpCurve3d& curve,
                                                    KvGePoint3d& pointOnCurve,
                                                    const KvGeTol& tol) const;
    // The point on this surface; the other's point goes out.
    virtual KvGePoint3d closestPointToSurface(const KvGeImpSurface& surface,
                                              KvGePoint3d& pointOnOther,
                                              const KvGeTol& tol) const;
    virtual KvGePoint3d closestPointToCurve(const KvGeImpCurve3d& curve,
                                            KvGePoint3d& pointOnCurve,
                                            const KvGeTol& tol) const;
    virtual KvGePoint3d closestPointTo(const KvGePoint3d& point, const KvGeTol& tol) const;
    // The other entity's point object comes first.
    virtual void closestPointsToSurface(const KvGeImpSurface& surface,
                                        KvGeImpPointOnSurface& onOther,
                                        KvGeImpPointOnSurface& onThis,
                                        const KvGeTol& tol) const;
    virtual void closestPointsToCurve(const KvGeImpCurve3d& curve,
                                      KvGeImpPointOnCurve3d& onCurve,
                                      KvGeImpPointOnSurface& onThis, const KvGeTol& tol) const;
    virtual void closestPointOnSurface(const KvGePoint3d& point,
                                       KvGeImpPointOnSurface& pointOnSurface,
                                       const KvGeTol& tol) const;
    virtual double distanceToSurface(const KvGeImpSurface& surface, const KvGeTol& tol) const;
    virtual double distanceToCurve(const KvGeImpCurve3d& curve, const KvGeTol& tol) const;
    virtual double distanceTo(const KvGePoint3d& point, const KvGeTol& tol) const;
    virtual bool isNormalReversed() const;
    // Notifies modified.
    virtual void reverseNormal();
    virtual void getEnvelope(KvGeImpInterval& u, KvGeImpInterval& v) const = 0;
    virtual void getNaturalEnvelope(KvGeImpInterval& u, KvGeImpInterval& v) const = 0;
    virtual void setEnvelope(const KvGeImpInterval& u, const KvGeImpInterval& v) = 0;
    virtual bool isClosedInU(const KvGeTol& tol) const = 0;
    virtual bool isClosedInV(const KvGeTol& tol) const = 0;
    virtual KvGePoint3d evalPoint(double u, double v) const = 0;
    // Fills the record at its parameter at least up to `order` (0 to 2),
    // creating the record's evaluator cache next to the surface when it has
    // none and applying the record's transform to it. The flag asks for the
    // first partials whatever the order.
    virtual void fillEvalRecord(int order, SurfaceEvalRecord& record, bool firstPartials) const = 0;
    // The unit normal at the record's parameter, also stored in the record.
    virtual KvGeVector3d evalNormal(SurfaceEvalRecord& record) const = 0;

    // ------------------------------------------------------- shared helpers

    // The nearest of the present curves' closest points; the origin when none
    // is present.
    KvGePoint3d nearestBoundaryPointTo(const KvGePoint3d& point, const BoundaryCurves& curves,
                                       const KvGeTol& tol) const;
    // The boundary point nearest to the curve; the curve's point goes out.
    KvGePoint3d nearestBoundaryPointToCurve(const KvGeImpCurve3d& curve,
                                            const BoundaryCurves& curves,
                                            KvGePoint3d& pointOnCurve, const KvGeTol& tol) const;

    // Whether the two ends of the bounded u (v) range give the same points at
    // two probe values of the other parameter.
    bool probeClosedInU(const KvGeTol& tol) const;
    bool probeClosedInV(const KvGeTol& tol) const;

    // A parameter outside the envelope still counts when clamping it into
    // the envelope lands on the same point, as on a closed surface.
    bool isParamWithinEnvelope(double u, double v, const KvGeTol& tol) const;
    bool isParamWithinNaturalEnvelope(double u, double v, const KvGeTol& tol) const;

    // Binds the point to this surface with an already known parameter and point.
    void bindPointOnSurface(KvGeImpPointOnSurface& pointOnSurface, const KvGePoint2d& uv,
                            const KvGePoint3d& point) const;
    // Toggles the reversed-normal bit when the matrix mirrors.
    void flipNormalIfMirrored(const KvGeMatrix3d& xform) noexcept;

    // Releases an external surface representation made by the extension
    // library; nothing happens without the library.
    static void deleteExternalSurface(void* representation);

protected:
    // Borrowing handles made for a surface are surface handles.
    KvGeEntity3d* newBorrowingHandle() override;

private:
    static constexpr std::uint16_t kNormalReversed = 1;

    bool isParamWithin(double u, double v, const KvGeImpInterval& uRange,
                       const KvGeImpInterval& vRange, const KvGeTol& tol) const;

    std::uint16_t mFlags = 0;
};
