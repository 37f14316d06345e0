#pragma once

#include "kernel/entities/surface/KvGeSurface.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeImpPlanarEnt;
class KvGeLinearEnt3d;

// Public handle of every planar entity: planes and bounded planes. It adds no
// field; each query forwards to the planar implementation. A handle without
// an implementation (its allocation failed) answers zeros and false.
class KvGePlanarEnt : public KvGeSurface {
public:
    KvGePlanarEnt() noexcept = default;
    KvGePlanarEnt(const KvGePlanarEnt& other) noexcept = default;
    KvGePlanarEnt& operator=(const KvGePlanarEnt& other) noexcept = default;
    ~KvGePlanarEnt() override = default;

    // The unit normal, reversed with the entity's orientation.
    KvGeVector3d normal() const;
    // The origin of the stored frame.
    KvGePoint3d pointOnPlane() const;
    // The normalised equation a·x + b·y + c·z + d = 0.
    void getCoefficients(double& a, double& b, double& c, double& d) const;
    // An orthonormal frame: axis1 along the stored u axis.
    void getCoordSystem(KvGePoint3d& origin, KvGeVector3d& axis1, KvGeVector3d& axis2) const;
    // The stored frame, axes of any length.
    void get(KvGePoint3d& origin, KvGeVector3d& uAxis, KvGeVector3d& vAxis) const;
    void get(KvGePoint3d& pntU, KvGePoint3d& origin, KvGePoint3d& pntV) const;

    // The point of this entity nearest to the line; the line's point goes out.
    KvGePoint3d closestPointToLinearEnt(const KvGeLinearEnt3d& line, KvGePoint3d& pointOnLine,
                                        const KvGeTol& tol = kvGeGlobalTol) const;
    // The point of this entity nearest to the other; the other's point goes out.
    KvGePoint3d closestPointToPlanarEnt(const KvGePlanarEnt& other, KvGePoint3d& pointOnOther,
                                        const KvGeTol& tol = kvGeGlobalTol) const;
    // Where the line crosses this entity, within both.
    bool intersectWith(const KvGeLinearEnt3d& line, KvGePoint3d& point,
                       const KvGeTol& tol = kvGeGlobalTol) const;

    bool isCoplanarTo(const KvGePlanarEnt& other, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isParallelTo(const KvGePlanarEnt& other, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isParallelTo(const KvGeLinearEnt3d& line, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isPerpendicularTo(const KvGePlanarEnt& other, const KvGeTol& tol = kvGeGlobalTol) const;
    bool isPerpendicularTo(const KvGeLinearEnt3d& line, const KvGeTol& tol = kvGeGlobalTol) const;

protected:
    const KvGeImpPlanarEnt* planarImp() const noexcept;
    KvGeImpPlanarEnt* planarImp() noexcept;
    // The meeting of this entity and the other written into a linear handle.
    bool intersectInto(const KvGePlanarEnt& other, KvGeLinearEnt3d& line,
                       const KvGeTol& tol) const;
};
