#pragma once

// Comparisons of 4x4 matrices shared by the foundation tests.
#include <cmath>

#include "kernel/foundation/KvGeMatrix3d.h"

namespace kvtest {

// The largest entry-wise difference.
inline double maxDifference(const KvGeMatrix3d& a, const KvGeMatrix3d& b) {
    double d = 0.0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) d = std::fmax(d, std::fabs(a(i, j) - b(i, j)));
    }
    return d;
}

}  // namespace kvtest
