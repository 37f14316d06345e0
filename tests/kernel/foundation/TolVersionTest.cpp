/*
 * Checks the tolerance defaults and the library version type, including the switch that changes
 * the current version for a scope. The current version is state shared by the whole program: a
 * switch object sets it on construction and puts the previous one back on destruction. The last
 * test therefore expects 3.2 to be current when it starts, and checks that it is current again at
 * the end.
 */
#include <gtest/gtest.h>

#include "kernel/foundation/KvGeLibVersion.h"
#include "kernel/foundation/KvGeTol.h"

namespace {

TEST(Tolerance, DefaultsAndLocalCopies) {
    EXPECT_EQ(kvGeGlobalTol.pointTolerance(), 1e-10);
    EXPECT_EQ(kvGeGlobalTol.vectorTolerance(), 1e-12);
    KvGeTol local(1e-6, 1e-8);
    // Changing the local copy must affect neither its vector tolerance nor the global object that
    // other code reads.
    local.setPointTolerance(1e-3);
    EXPECT_EQ(local.pointTolerance(), 1e-3);
    EXPECT_EQ(local.vectorTolerance(), 1e-8);
    EXPECT_EQ(kvGeGlobalTol.pointTolerance(), 1e-10);
}

TEST(LibVersion, OrderIsLexicographicOverUnsignedBytes) {
    // The second component is compared as a number, so 10 ranks above 2, unlike in a comparison of
    // text or decimals.
    const KvGeLibVersion v3_10(3, 10, 0, 0);
    EXPECT_GT(v3_10, KvGeLibVersion::kVersion3_2);
    // The entries must stay in ascending order, because the loop over neighbours below compares
    // each one with the next.
    const KvGeLibVersion all[] = {KvGeLibVersion::kVersion0_0, KvGeLibVersion::kVersion1_0,
                                  KvGeLibVersion::kVersion2_0, KvGeLibVersion::kVersion3_0,
                                  KvGeLibVersion::kVersion3_1, KvGeLibVersion::kVersion3_2,
                                  KvGeLibVersion::kVersion3_3, KvGeLibVersion::kVersion3_4,
                                  KvGeLibVersion::kVersion3_5, v3_10};
    for (const auto& v : all) {
        EXPECT_GT(KvGeLibVersion::kVersion227, v);
        EXPECT_LT(v, KvGeLibVersion::kVersion227);
        EXPECT_GE(v, v);
        EXPECT_LE(v, v);
        EXPECT_FALSE(v < v);
    }
    for (std::size_t i = 0; i + 1 < std::size(all); ++i) {
        EXPECT_LT(all[i], all[i + 1]);
        EXPECT_NE(all[i], all[i + 1]);
        EXPECT_FALSE(all[i + 1] <= all[i]);
    }
    EXPECT_LT(KvGeLibVersion(3, 2, 0, 1), KvGeLibVersion(3, 2, 1, 0));
    // A signed byte would turn 255 into -1 and reverse this order.
    EXPECT_LT(KvGeLibVersion(3, 2, 0, 0), KvGeLibVersion(3, 2, 0, 255));
}

TEST(LibVersion, DefaultAndAccessors) {
    KvGeLibVersion v;
    EXPECT_EQ(v, KvGeLibVersion::kVersion3_2);
    v.setMajorVersion(4);
    v.setInternalVersion(9);
    // The setters change their own component only, so the 2 and the 0 remain from the default.
    EXPECT_EQ(v, KvGeLibVersion(4, 2, 0, 9));
    KvGeLibVersion w(1, 1, 1, 1);
    w = v;
    EXPECT_EQ(w.majorVersion(), 4);
    EXPECT_EQ(w.internalVersion(), 9);
}

TEST(LibVersion, NestedSwitchesRestoreInReverseOrder) {
    EXPECT_EQ(KvGeLibVersion::current(), KvGeLibVersion::kVersion3_2);
    EXPECT_LT(KvGeLibVersion::current(), KvGeLibVersion::kVersion3_5);  // older closest-point path
    {
        KvGeLibSetAlgorithmVersion a(KvGeLibVersion::kVersion3_5);
        EXPECT_EQ(KvGeLibVersion::current(), KvGeLibVersion::kVersion3_5);
        {
            KvGeLibSetAlgorithmVersion b(KvGeLibVersion(4, 0, 0, 0));
            EXPECT_EQ(KvGeLibVersion::current(), KvGeLibVersion(4, 0, 0, 0));
            // Objects in a scope are destroyed in reverse order, so c first brings back 4.0 and
            // then b brings back 3.5. The other way round, 4.0 would be left current.
            KvGeLibSetAlgorithmVersion c;  // default makes 3.2 current
            EXPECT_EQ(KvGeLibVersion::current(), KvGeLibVersion::kVersion3_2);
        }
        EXPECT_EQ(KvGeLibVersion::current(), KvGeLibVersion::kVersion3_5);
    }
    EXPECT_EQ(KvGeLibVersion::current(), KvGeLibVersion::kVersion3_2);
    EXPECT_EQ(static_cast<KvGeLibVersion>(kvGeAlgorithmVersion), KvGeLibVersion::kVersion3_2);
}

}  // namespace
