#pragma once

#include <cmath>

#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector2d.h"
#include "kernel/foundation/KvGeVector3d.h"

// Whether every coordinate is a finite number: what searches and readers
// test before a value may be kept.
inline bool kvGeIsFinite(const KvGePoint2d& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y); }
inline bool kvGeIsFinite(const KvGeVector2d& v) noexcept { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool kvGeIsFinite(const KvGePoint3d& p) noexcept {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
inline bool kvGeIsFinite(const KvGeVector3d& v) noexcept {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
