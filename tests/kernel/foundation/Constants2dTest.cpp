#include <gtest/gtest.h>

#include <cstring>

#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGeScale2d.h"
#include "kernel/foundation/KvGeVector2d.h"

namespace {

// Static initialisers of this file read the constants. constinit proves that
// they need no code at load, so no order between source files matters.
constinit const KvGeVector2d gZero = KvGeVector2d::kZero;
constinit const KvGeVector2d gXAxis = KvGeVector2d::kXAxis;
constinit const KvGeVector2d gYAxis = KvGeVector2d::kYAxis;
constinit const KvGePoint2d gOrigin = KvGePoint2d::kOrigin;
constinit const KvGeMatrix2d gIdentity = KvGeMatrix2d::kIdentity;
constinit const KvGeScale2d gUnit = KvGeScale2d::kUnit;
constinit const KvGePoint2d gShifted = KvGePoint2d::kOrigin + KvGeVector2d::kYAxis;

// A dynamic initialiser, run at load, that calls into the library.
const double gYAngle = KvGeVector2d::kYAxis.angle();

static_assert(KvGeVector2d::kXAxis.x == 1.0 && KvGeVector2d::kXAxis.y == 0.0);
static_assert(KvGeVector2d::kYAxis.x == 0.0 && KvGeVector2d::kYAxis.y == 1.0);
static_assert(KvGeVector2d::kZero.isZeroLength());
static_assert(KvGeMatrix2d::kIdentity.entry[2][2] == 1.0 && KvGeMatrix2d::kIdentity.entry[0][1] == 0.0);
static_assert(KvGeScale2d::kUnit.sx == 1.0 && KvGeScale2d::kUnit.sy == 1.0);

TEST(Constants2d, HoldTheirValuesAndMatchTheDefaults) {
    EXPECT_EQ(gZero.x, 0.0);
    EXPECT_EQ(gZero.y, 0.0);
    EXPECT_EQ(gXAxis.x, 1.0);
    EXPECT_EQ(gXAxis.y, 0.0);
    EXPECT_EQ(gYAxis.x, 0.0);
    EXPECT_EQ(gYAxis.y, 1.0);
    EXPECT_EQ(gOrigin.x, 0.0);
    EXPECT_EQ(gOrigin.y, 0.0);
    EXPECT_EQ(gShifted.y, 1.0);
    EXPECT_EQ(gUnit.sx, 1.0);
    EXPECT_EQ(gUnit.sy, 1.0);
    EXPECT_DOUBLE_EQ(gYAngle, 1.5707963267948966);

    // The default constructors give the same values.
    const KvGeMatrix2d m;
    EXPECT_EQ(std::memcmp(m.entry, gIdentity.entry, sizeof m.entry), 0);
    const KvGeScale2d s;
    EXPECT_EQ(s.sx, gUnit.sx);
    EXPECT_EQ(s.sy, gUnit.sy);
    EXPECT_EQ(KvGePoint2d().x, gOrigin.x);
    EXPECT_TRUE(KvGeVector2d() == gZero);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(gIdentity.entry[i][j], i == j ? 1.0 : 0.0);
}

}  // namespace
