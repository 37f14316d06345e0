#include <gtest/gtest.h>

#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeQuaternion.h"
#include "kernel/foundation/KvGeScale3d.h"
#include "kernel/foundation/KvGeVector3d.h"

namespace {

// Statics of this file built from the kernel's constants. constinit makes the
// compiler prove they need no code at load, so no order of initialisation
// between source files can be observed.
constinit const KvGeMatrix3d gFrame = KvGeMatrix3d::kIdentity;
constinit const KvGeVector3d gDiagonal = KvGeVector3d::kXAxis + KvGeVector3d::kYAxis +
                                         KvGeVector3d::kZAxis - KvGeVector3d::kZero;
constinit const KvGePoint3d gCorner = KvGePoint3d::kOrigin + gDiagonal;
constinit const KvGeQuaternion gTurn = KvGeQuaternion::kIdentity.conjugate();
constinit const KvGeScale3d gDouble = KvGeScale3d::kUnit * 2.0;

// An initialiser that runs code at load (length is not constexpr) reads them too.
const double gSum = KvGeMatrix3d::kIdentity(0, 0) + KvGeVector3d::kZAxis.length() + gCorner.y;

static_assert(KvGeVector3d::kZAxis.z == 1.0 && KvGeVector3d::kZAxis.x == 0.0);
static_assert(KvGeMatrix3d::kIdentity(3, 3) == 1.0 && KvGeMatrix3d::kIdentity(0, 1) == 0.0);

TEST(ValueConstants, HaveTheirValuesBeforeAnyCode) {
    EXPECT_TRUE(gFrame == KvGeMatrix3d());
    EXPECT_TRUE(KvGeMatrix3d::kIdentity == KvGeMatrix3d());
    EXPECT_EQ(gDiagonal, KvGeVector3d(1.0, 1.0, 1.0));
    EXPECT_EQ(gCorner, KvGePoint3d(1.0, 1.0, 1.0));
    EXPECT_EQ(KvGePoint3d::kOrigin, KvGePoint3d());
    EXPECT_EQ(KvGeVector3d::kZero, KvGeVector3d());
    EXPECT_TRUE(gTurn == KvGeQuaternion());
    EXPECT_TRUE(KvGeQuaternion::kIdentity.isEqualTo(KvGeQuaternion(1, 0, 0, 0), KvGeTol(0, 0)));
    EXPECT_TRUE(gDouble == KvGeScale3d(2.0));
    EXPECT_TRUE(KvGeScale3d::kUnit == KvGeScale3d());
    EXPECT_EQ(gSum, 3.0);
}

}  // namespace
