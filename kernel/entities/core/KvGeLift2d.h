#pragma once

#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector2d.h"
#include "kernel/foundation/KvGeVector3d.h"

// The 2-D handles drive 3-D implementations in the plane z = 0: their points
// and vectors go in with z = 0 and come back without z.
constexpr KvGePoint3d kvGeLift(const KvGePoint2d& p) noexcept { return KvGePoint3d(p.x, p.y, 0.0); }
constexpr KvGeVector3d kvGeLift(const KvGeVector2d& v) noexcept {
    return KvGeVector3d(v.x, v.y, 0.0);
}
constexpr KvGePoint2d kvGeDrop(const KvGePoint3d& p) noexcept { return KvGePoint2d(p.x, p.y); }
constexpr KvGeVector2d kvGeDrop(const KvGeVector3d& v) noexcept { return KvGeVector2d(v.x, v.y); }
