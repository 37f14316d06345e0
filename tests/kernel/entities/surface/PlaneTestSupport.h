#pragma once

// Checks and fixtures shared by the plane tests.
#include <gtest/gtest.h>

#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/surface/KvGePlane.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"
#include "tests/support/KvGeRandomValues.h"

namespace kvtest {

// Each coordinate within tol.
inline void expectNear(const KvGeVector3d& v, const KvGeVector3d& w, double tol = 1e-12) {
    EXPECT_NEAR(v.x, w.x, tol);
    EXPECT_NEAR(v.y, w.y, tol);
    EXPECT_NEAR(v.z, w.z, tol);
}

inline void expectNear(const KvGePoint3d& p, const KvGePoint3d& q, double tol = 1e-12) {
    expectNear(p.toVector(), q.toVector(), tol);
}

inline const KvGeImpPlanarEnt& impOf(const KvGePlanarEnt& plane) {
    return *static_cast<const KvGeImpPlanarEnt*>(plane.impEntity());
}

// A plane with a random origin and oblique axes of unequal lengths.
inline KvGePlane obliquePlane(RandomValues& rnd) {
    const KvGeVector3d u = rnd.direction() * rnd.uniform(0.5, 3.0);
    KvGeVector3d v;
    do v = rnd.direction() * rnd.uniform(0.5, 3.0);
    while (u.crossProduct(v).length() < 0.1 * u.length() * v.length());
    return KvGePlane(rnd.point(), u, v);
}

}  // namespace kvtest
