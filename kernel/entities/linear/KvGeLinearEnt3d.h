#pragma once

#include "kernel/entities/curve/KvGeCurve3d.h"

class KvGeImpLinearEnt3d;
class KvGePlanarEnt;

// Public base of the 3-D lines, rays and segments, all over one linear
// entity implementation.
class KvGeLinearEnt3d : public KvGeCurve3d {
public:
    KvGeLinearEnt3d() noexcept = default;
    // A clone of the other's implementation with its stored code.
    KvGeLinearEnt3d(const KvGeLinearEnt3d& other) noexcept = default;
    ~KvGeLinearEnt3d() override = default;
    KvGeLinearEnt3d& operator=(const KvGeLinearEnt3d& other) noexcept;

    // Unit direction.
    KvGeVector3d direction() const;
    KvGePoint3d pointOnLine() const;

    // The given line becomes this entity's unbounded carrier.
    void getLine(KvGeLine3d& line) const;
    // The plane through the point with this direction as its normal.
    void getPerpPlane(const KvGePoint3d& point, KvGePlane& plane) const;

    bool intersectWith(const KvGeLinearEnt3d& other, KvGePoint3d& point,
                       const KvGeTol& tol = kvGeGlobalTol) const;
    bool intersectWith(const KvGePlanarEnt& plane, KvGePoint3d& point,
                       const KvGeTol& tol = kvGeGlobalTol) const;
    // The other's point on this carrier and parallel directions.
    bool isColinearTo(const KvGeLinearEnt3d& other, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isOn(const KvGePlanarEnt& plane, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isOn(const KvGePoint3d& point, double& param, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isOn(const KvGePoint3d& point, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isOn(double param, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isParallelTo(const KvGeLinearEnt3d& other, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isParallelTo(const KvGePlanarEnt& plane, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isPerpendicularTo(const KvGeLinearEnt3d& other, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isPerpendicularTo(const KvGePlanarEnt& plane, const KvGeTol& tol = kvGeGlobalTol) const;
    // The common part in a new owning handle, or null.
    bool overlap(const KvGeLinearEnt3d& other, KvGeLinearEnt3d*& overlap,
                 const KvGeTol& tol = kvGeGlobalTol) const;
    bool projIntersectWith(const KvGeLinearEnt3d& other, const KvGeVector3d& projDir,
                           KvGePoint3d& pointOnThis, KvGePoint3d& pointOnOther,
                           const KvGeTol& tol = kvGeGlobalTol) const;

protected:
    KvGeImpLinearEnt3d* linearImp() const noexcept;
    // Makes the implementation next to this handle and attaches it.
    void build(const KvGePoint3d& origin, const KvGeVector3d& direction, bool lowerBounded,
               bool upperBounded) noexcept;

private:
    friend class KvGeHandleCore;
    // Owns an implementation made elsewhere.
    explicit KvGeLinearEnt3d(KvGeImpLinearEnt3d* imp) noexcept;
};
