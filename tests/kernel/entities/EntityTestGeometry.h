#pragma once

// Comparisons and a placement shared by the entity tests.
#include <gtest/gtest.h>

#include "kernel/entities/core/KvGeImpEntity3d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

namespace kvtest {

// Within tol of each other; both are printed when they are not.
inline ::testing::AssertionResult near(const KvGeVector3d& a, const KvGeVector3d& b,
                                       double tol = 1e-12) {
    if ((a - b).length() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}
inline ::testing::AssertionResult near(const KvGePoint3d& a, const KvGePoint3d& b,
                                       double tol = 1e-12) {
    return near(a.toVector(), b.toVector(), tol);
}

// A tilt and a move away from the origin, so that no coordinate of a placed
// fixture is trivially zero.
inline KvGeMatrix3d placement() {
    return KvGeMatrix3d::translation(KvGeVector3d(1, -2, 3)) *
           KvGeMatrix3d::rotation(0.7, KvGeVector3d(1, 2, 2), KvGePoint3d());
}

// Moves the entities by the placement while it lives, when asked to, and
// back afterwards: one table of cases then serves in the xy plane and tilted.
class PlacedWhileInScope {
public:
    PlacedWhileInScope(bool placed, KvGeImpEntity3d& a, KvGeImpEntity3d& b)
        : mPlaced(placed), mA(a), mB(b) {
        if (!mPlaced) return;
        mA.transformBy(placement());
        mB.transformBy(placement());
    }
    ~PlacedWhileInScope() {
        if (!mPlaced) return;
        mA.transformBy(placement().inverse());
        mB.transformBy(placement().inverse());
    }
    PlacedWhileInScope(const PlacedWhileInScope&) = delete;
    PlacedWhileInScope& operator=(const PlacedWhileInScope&) = delete;

private:
    bool mPlaced;
    KvGeImpEntity3d& mA;
    KvGeImpEntity3d& mB;
};

}  // namespace kvtest
