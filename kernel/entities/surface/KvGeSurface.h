#pragma once

#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeImpSurface;
class KvGeInterval;
class KvGePointOnSurface;
class KvGeVector3dArray;

// Public base of every surface handle. Without an implementation its queries
// answer the origin, zero, false or an untouched output.
class KvGeSurface : public KvGeEntity3d {
public:
    KvGeSurface() noexcept = default;
    // Borrows or adopts the implementation.
    KvGeSurface(KvGeImpSurface* imp, KvGeHandleOwnership ownership) noexcept;
    KvGeSurface(const KvGeSurface& other) noexcept = default;
    KvGeSurface& operator=(const KvGeSurface& other) noexcept = default;
    ~KvGeSurface() override = default;

    KvGePoint3d closestPointTo(const KvGePoint3d& point, const KvGeTol& tol = kvGeGlobalTol) const;
    void closestPointOnSurface(const KvGePoint3d& point, KvGePointOnSurface& pointOnSurface,
                               const KvGeTol& tol = kvGeGlobalTol) const;
    double distanceTo(const KvGePoint3d& point, const KvGeTol& tol = kvGeGlobalTol) const;

    KvGePoint3d evalPoint(const KvGePoint2d& param) const;
    // The derivatives go out in the order Su .. (order n), Sv .. (order n),
    // then Suv when n is 2; n is taken between 0 and 2.
    KvGePoint3d evalPoint(const KvGePoint2d& param, int numDeriv,
                          KvGeVector3dArray& derivatives) const;
    KvGePoint3d evalPoint(const KvGePoint2d& param, int numDeriv, KvGeVector3dArray& derivatives,
                          KvGeVector3d& normal) const;

    void getEnvelope(KvGeInterval& uRange, KvGeInterval& vRange) const;
    bool isClosedInU(const KvGeTol& tol = kvGeGlobalTol) const;
    bool isClosedInV(const KvGeTol& tol = kvGeGlobalTol) const;
    bool isNormalReversed() const;
    bool isOn(const KvGePoint3d& point, const KvGeTol& tol = kvGeGlobalTol) const;
    // The parameter of the point goes out in any case.
    bool isOn(const KvGePoint3d& point, KvGePoint2d& param,
              const KvGeTol& tol = kvGeGlobalTol) const;
    KvGePoint2d paramOf(const KvGePoint3d& point, const KvGeTol& tol = kvGeGlobalTol) const;
    KvGeSurface& reverseNormal();

protected:
    const KvGeImpSurface* impSurface() const noexcept;
    KvGeImpSurface* impSurface() noexcept;
};
