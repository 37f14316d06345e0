#pragma once

// What the line handle tests read behind a handle.
#include "kernel/entities/KvGeEntity2d.h"
#include "kernel/entities/KvGeEntity3d.h"
#include "kernel/entities/KvGeImpLinearEnt3d.h"

namespace kvtest {

// The linear implementation a handle of either dimension stands for.
inline const KvGeImpLinearEnt3d& imp(const KvGeEntity3d& h) {
    return *static_cast<const KvGeImpLinearEnt3d*>(h.impEntity());
}
inline const KvGeImpLinearEnt3d& imp(const KvGeEntity2d& h) {
    return *static_cast<const KvGeImpLinearEnt3d*>(h.impEntity());
}

}  // namespace kvtest
