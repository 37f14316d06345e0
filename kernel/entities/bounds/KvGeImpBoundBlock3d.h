#pragma once

#include "kernel/entities/core/KvGeImpEntity3d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeBoundBlockN;
class KvGeMatrix3d;
class KvGePoint3dArray;
class KvGeTol;

// Bound block: the set base + a·d1 + b·d2 + c·d3 with a, b, c in [0, 1]. A
// box (isBox) is the axis-aligned block between base and base + d1 + d2 + d3;
// otherwise the directions span a parallelepiped, a zero direction making it
// flat. Directions are never normalised. Serving a 2-D handle (stored code
// -61) the block lies in z = 0 with d3 zero.
//
// What each operation stores is what get returns: set (p1, p2) keeps the
// three axis edges, extend of a box keeps the whole diagonal in d1. Only
// assignment notifies modified and only transforming a general block notifies
// transformed; the other setters change the block silently.
class KvGeImpBoundBlock3d : public KvGeImpEntity3d {
public:
    // The empty block at the origin, not a box.
    KvGeImpBoundBlock3d() noexcept;
    // Every field, the type code included.
    KvGeImpBoundBlock3d(const KvGeImpBoundBlock3d& other) noexcept;
    KvGeImpBoundBlock3d(const KvGePoint3d& p1, const KvGePoint3d& p2) noexcept;
    KvGeImpBoundBlock3d(const KvGePoint3d& base, const KvGeVector3d& d1, const KvGeVector3d& d2,
                        const KvGeVector3d& d3) noexcept;
    KvGeImpBoundBlock3d(const KvGePoint3dArray& points, double tol) noexcept;
    explicit KvGeImpBoundBlock3d(const KvGeBoundBlockN& volume) noexcept;
    ~KvGeImpBoundBlock3d() override;

    // Copies the code, the flag, the base and the directions; notifies modified.
    KvGeImpBoundBlock3d& operator=(const KvGeImpBoundBlock3d& other) noexcept;

    bool isKindOf(int code, bool asPublic) const override;
    int type(bool asPublic) const override;
    KvGeImpObject* copyNear(const void* neighbour) const override;
    KvGeImpObject* copy() const override;

    bool isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const override;
    // A projective or degenerate matrix leaves the block as it is.
    KvGeImpEntity3d& transformBy(const KvGeMatrix3d& m) override;
    bool isOn(const KvGePoint3d& p, const KvGeTol& tol) const override;

    void get(KvGePoint3d& base, KvGeVector3d& d1, KvGeVector3d& d2,
             KvGeVector3d& d3) const noexcept;
    // Over the eight corners.
    void getMinMaxPoints(KvGePoint3d& min, KvGePoint3d& max) const noexcept;
    bool isBox() const noexcept { return mIsBox; }
    // The flag alone: nothing is converted.
    KvGeImpBoundBlock3d& setIsBox(bool isBox) noexcept;

    // Axis box through two opposite corners in any order.
    KvGeImpBoundBlock3d& set(const KvGePoint3d& p1, const KvGePoint3d& p2) noexcept;
    KvGeImpBoundBlock3d& set(const KvGePoint3d& base, const KvGeVector3d& d1,
                             const KvGeVector3d& d2, const KvGeVector3d& d3) noexcept;
    // Oriented block along the principal axes of the points; an axis whose
    // extent is not above tol adds no direction. An empty set, or a scatter
    // matrix the eigen solver cannot decompose, leaves the block as it was.
    KvGeImpBoundBlock3d& setToPointSet(const KvGePoint3dArray& points, double tol) noexcept;

    // A box is tested without tolerance, a general block within tol.
    bool contains(const KvGePoint3d& p, double tol) const noexcept;
    bool isDisjoint(const KvGeImpBoundBlock3d& other, double tol) const noexcept;
    // Grows the block to contain the point, keeping at most three directions.
    KvGeImpBoundBlock3d& extend(const KvGePoint3d& p) noexcept;
    // Moves every face outward by x.
    KvGeImpBoundBlock3d& expandBy(double x) noexcept;

    // In 2 dimensions when serving a 2-D handle, else 3. False when storage
    // for the edges could not be had: the volume then lacks them.
    bool toBoundBlockN(KvGeBoundBlockN& volume) const noexcept;
    // Takes the first (at most three) coordinates and edges; neither the code
    // nor the notices are touched.
    void setFromBoundBlockN(const KvGeBoundBlockN& volume) noexcept;

    // Unit directions and lengths; when the block is flat the missing unit
    // directions are completed to a frame. Units of zero directions that need
    // no completing keep their incoming value.
    void unitFrame(KvGeVector3d& u1, KvGeVector3d& u2, KvGeVector3d& u3, double& l1, double& l2,
                   double& l3) const noexcept;

private:
    bool serves2d() const noexcept { return publicType() == KvGeEntityType::kBoundBlock2d; }
    int dimension() const noexcept { return serves2d() ? 2 : 3; }
    bool toBoundBlockN(KvGeBoundBlockN& volume, int n) const noexcept;
    void corners(KvGePoint3d c[8]) const noexcept;
    void planarUnitFrame(KvGeVector3d& u1, KvGeVector3d& u2, double& l1, double& l2) const noexcept;
    // The lowest and highest corner of the box as the box tests see it.
    void boxCorners(KvGePoint3d& lo, KvGePoint3d& hi) const noexcept;
    // Whether the non-zero directions among the first n are linearly dependent.
    bool hasDependentDirections(int n) const noexcept;
    // Replaces dependent directions by a frame of their span whose block
    // contains this one. False when that could not be done.
    bool reduceToIndependentDirections() noexcept;

    bool mIsBox = false;
    KvGePoint3d mBase;
    KvGeVector3d mD1;
    KvGeVector3d mD2;
    KvGeVector3d mD3;
};
