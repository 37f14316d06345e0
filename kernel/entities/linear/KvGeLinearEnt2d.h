#pragma once

#include "kernel/entities/curve/KvGeCurve2d.h"

class KvGeImpLinearEnt3d;

// Public base of the 2-D lines, rays and segments.
class KvGeLinearEnt2d : public KvGeCurve2d {
public:
    KvGeLinearEnt2d() noexcept = default;
    KvGeLinearEnt2d(const KvGeLinearEnt2d& other) noexcept = default;
    ~KvGeLinearEnt2d() = default;
    KvGeLinearEnt2d& operator=(const KvGeLinearEnt2d& other) noexcept;

    // Unit direction.
    KvGeVector2d direction() const noexcept;
    KvGePoint2d pointOnLine() const noexcept;

    // The given line becomes this entity's unbounded carrier.
    void getLine(KvGeLine2d& line) const;
    // The unbounded line through the point along this direction turned a
    // quarter counterclockwise, with unit speed.
    void getPerpLine(const KvGePoint2d& point, KvGeLine2d& line) const;

    bool intersectWith(const KvGeLinearEnt2d& other, KvGePoint2d& point,
                       const KvGeTol& tol = kvGeGlobalTol) const;
    bool isColinearTo(const KvGeLinearEnt2d& other, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isParallelTo(const KvGeLinearEnt2d& other, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isPerpendicularTo(const KvGeLinearEnt2d& other, const KvGeTol& tol = kvGeGlobalTol) const;
    // The common part in a new owning handle, or null.
    bool overlap(const KvGeLinearEnt2d& other, KvGeLinearEnt2d*& overlap,
                 const KvGeTol& tol = kvGeGlobalTol) const;

protected:
    KvGeImpLinearEnt3d* linearImp() const noexcept;
    // Makes the implementation next to this handle and attaches it 2-D.
    void build(const KvGePoint2d& origin, const KvGeVector2d& direction, bool lowerBounded,
               bool upperBounded) noexcept;

private:
    friend class KvGeHandleCore;
    // Owns an implementation made elsewhere.
    explicit KvGeLinearEnt2d(KvGeImpLinearEnt3d* imp) noexcept;
};
