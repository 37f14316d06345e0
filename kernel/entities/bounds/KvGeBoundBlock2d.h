#pragma once

#include "kernel/entities/core/KvGeEntity2d.h"

class KvGeImpBoundBlock3d;
class KvGePoint2d;
class KvGeVector2d;

// Public 2-D bound block: an axis rectangle or a parallelogram, held as a 3-D
// block in z = 0 whose third direction is zero. Assignment copies into the
// implementation already held.
class KvGeBoundBlock2d : public KvGeEntity2d {
public:
    KvGeBoundBlock2d() noexcept;
    KvGeBoundBlock2d(const KvGeBoundBlock2d& other) noexcept;
    // Axis rectangle through two opposite corners.
    KvGeBoundBlock2d(const KvGePoint2d& p1, const KvGePoint2d& p2) noexcept;
    KvGeBoundBlock2d(const KvGePoint2d& base, const KvGeVector2d& dir1,
                     const KvGeVector2d& dir2) noexcept;
    ~KvGeBoundBlock2d() = default;
    KvGeBoundBlock2d& operator=(const KvGeBoundBlock2d& other) noexcept;

    bool contains(const KvGePoint2d& p) const;
    bool isDisjoint(const KvGeBoundBlock2d& other) const;
    KvGeBoundBlock2d& extend(const KvGePoint2d& p);
    KvGeBoundBlock2d& expandBy(double distance);

    void get(KvGePoint2d& base, KvGeVector2d& dir1, KvGeVector2d& dir2) const;
    void getMinMaxPoints(KvGePoint2d& min, KvGePoint2d& max) const;
    bool isBox() const;
    KvGeBoundBlock2d& setIsBox(bool isBox);
    KvGeBoundBlock2d& set(const KvGePoint2d& p1, const KvGePoint2d& p2);
    KvGeBoundBlock2d& set(const KvGePoint2d& base, const KvGeVector2d& dir1,
                          const KvGeVector2d& dir2);

private:
    KvGeImpBoundBlock3d* block() const noexcept;
};
