#pragma once

// What the line handle tests read behind a handle.
#include "kernel/entities/core/KvGeEntity2d.h"
#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"

namespace kvtest {

// The linear implementation a handle of either dimension stands for.
inline const KvGeImpLinearEnt3d& imp(const KvGeEntity3d& h) {
    return *static_cast<const KvGeImpLinearEnt3d*>(h.impEntity());
}
inline const KvGeImpLinearEnt3d& imp(const KvGeEntity2d& h) {
    return *static_cast<const KvGeImpLinearEnt3d*>(h.impEntity());
}

}  // namespace kvtest
