#pragma once

// Comparisons of managed values within a tolerance.
#include <gtest/gtest.h>

#include "api/common/ZTVector3d.h"

namespace zttest {

inline void expectNear(const Velmora::Zentara::Managed::ZTVector3d& a,
                       const Velmora::Zentara::Managed::ZTVector3d& b, double tol,
                       const char* what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

}  // namespace zttest
