#include <gtest/gtest.h>

#include <cmath>

#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/intersect/KvGeIntersectionConfiguration.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3d.h"

namespace {

namespace Code = KvGeIntersectionCode;

TEST(IntersectionConfiguration, CrossingAtAnAngleTheToleranceCannotTellFromATouchIsATouch) {
    // The subject runs along x at unit speed, the other at the angle; each
    // bends towards +y by its curvature. At the point tolerance 1e-10 and a
    // difference of curvature k, an angle whose sine squared is at most
    // 2e-10 k crosses back within the tolerance of the subject.
    const struct {
        double angle, subjectCurvature, otherCurvature;
        int code;
    } cases[] = {
        {0.0, 1.0, 0.0, Code::kTangentBendsMore},
        {1e-8, 1.0, 0.0, Code::kTangentBendsMore},
        {-1e-8, 0.0, 1.0, Code::kTangentBendsLess},
        {1.4e-5, 1.0, 0.0, Code::kTangentBendsMore},
        {1.5e-5, 1.0, 0.0, Code::kCrossingFromLeft},
        {-1e-4, 1.0, 0.0, Code::kCrossingFromRight},
        // Of one curvature the two part at once: a crossing however small.
        {1e-8, 1.0, 1.0, Code::kCrossingFromLeft},
        {0.0, 1.0, 1.0, Code::kUndetermined},
    };
    const KvGeVector3d up(0, 0, 1);
    for (const auto& c : cases) {
        const KvGeVector3d tS(1, 0, 0), tO(std::cos(c.angle), std::sin(c.angle), 0);
        const KvGeVector3d sS(0, c.subjectCurvature, 0);
        const KvGeVector3d sO = c.otherCurvature * up.crossProduct(tO);
        EXPECT_EQ(Code::configurationCode(tS, sS, tO, sO, up, kvGeGlobalTol), c.code)
            << "angle " << c.angle;
        // Seen from below, left and right change places.
        const int mirrored = c.code == Code::kCrossingFromLeft    ? Code::kCrossingFromRight
                             : c.code == Code::kCrossingFromRight ? Code::kCrossingFromLeft
                             : c.code == Code::kTangentBendsMore  ? Code::kTangentBendsLess
                             : c.code == Code::kTangentBendsLess  ? Code::kTangentBendsMore
                                                                  : c.code;
        EXPECT_EQ(Code::configurationCode(tS, sS, tO, sO, -up, kvGeGlobalTol), mirrored)
            << "angle " << c.angle;
    }
}

}  // namespace
