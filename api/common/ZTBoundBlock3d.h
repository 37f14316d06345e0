#pragma once

#include "api/common/ZTScopedPointer.h"
#include "api/common/ZTVector3d.h"
#include "kernel/entities/bounds/KvGeBoundBlock3d.h"

namespace Velmora::Zentara::Managed {

// Owns one kernel bound block: an axis box or a parallelepiped given by a
// base point and three directions. Once disposed, or when the block could
// not be made, every member raises the runtime's null-reference error.
class ZTBoundBlock3d {
public:
    // Base at the origin, zero directions, not a box.
    ZTBoundBlock3d();
    explicit ZTBoundBlock3d(const KvGeBoundBlock3d& other);
    ZTBoundBlock3d(const ZTVector3d& basePoint, const ZTVector3d& dir1, const ZTVector3d& dir2,
                   const ZTVector3d& dir3);
    ZTBoundBlock3d(const ZTBoundBlock3d&) = delete;
    ZTBoundBlock3d& operator=(const ZTBoundBlock3d&) = delete;
    ZTBoundBlock3d(ZTBoundBlock3d&&) noexcept = default;
    ZTBoundBlock3d& operator=(ZTBoundBlock3d&&) noexcept = default;
    ~ZTBoundBlock3d() = default;

    // The per-axis extremes over the eight corners.
    void GetMinMaxPoints(ZTVector3d& min, ZTVector3d& max) const;
    // Base and directions as stored.
    void Get(ZTVector3d& basePoint, ZTVector3d& dir1, ZTVector3d& dir2, ZTVector3d& dir3) const;
    // The parallelepiped form.
    void Set(const ZTVector3d& basePoint, const ZTVector3d& dir1, const ZTVector3d& dir2,
             const ZTVector3d& dir3);
    // The axis box through the two corners, in either order.
    void Set(const ZTVector3d& point1, const ZTVector3d& point2);

    void Dispose() noexcept { mBlock.Dispose(); }

private:
    KvGeBoundBlock3d& block() const;

    ZTScopedPointer<KvGeBoundBlock3d> mBlock;
};

}  // namespace Velmora::Zentara::Managed
