#pragma once

#include "kernel/entities/core/KvGeEntity3d.h"

class KvGeImpBoundBlock3d;
class KvGePoint3d;
class KvGeVector3d;

// Public 3-D bound block: an axis box or a parallelepiped. Unlike the other
// handles, assignment copies into the implementation already held, so that
// objects linked to it stay linked and hear of the change.
class KvGeBoundBlock3d : public KvGeEntity3d {
public:
    // Base at the origin, three zero directions, not a box.
    KvGeBoundBlock3d() noexcept;
    KvGeBoundBlock3d(const KvGeBoundBlock3d& other) noexcept;
    KvGeBoundBlock3d(const KvGePoint3d& base, const KvGeVector3d& dir1, const KvGeVector3d& dir2,
                     const KvGeVector3d& dir3) noexcept;
    ~KvGeBoundBlock3d() override = default;
    KvGeBoundBlock3d& operator=(const KvGeBoundBlock3d& other) noexcept;

    // Within the global point tolerance for a general block.
    bool contains(const KvGePoint3d& p) const;
    bool isDisjoint(const KvGeBoundBlock3d& other) const;
    KvGeBoundBlock3d& extend(const KvGePoint3d& p);
    KvGeBoundBlock3d& expandBy(double distance);

    void get(KvGePoint3d& base, KvGeVector3d& dir1, KvGeVector3d& dir2, KvGeVector3d& dir3) const;
    void getMinMaxPoints(KvGePoint3d& min, KvGePoint3d& max) const;
    bool isBox() const;
    KvGeBoundBlock3d& setIsBox(bool isBox);
    KvGeBoundBlock3d& set(const KvGePoint3d& p1, const KvGePoint3d& p2);
    KvGeBoundBlock3d& set(const KvGePoint3d& base, const KvGeVector3d& dir1,
                          const KvGeVector3d& dir2, const KvGeVector3d& dir3);

private:
    KvGeImpBoundBlock3d* block() const noexcept;
};
