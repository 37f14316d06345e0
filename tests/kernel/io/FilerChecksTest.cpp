// The check a NURBS definition passes before a reader builds a curve of it:
// the knot-count forms its constructors take, and nothing they would choke
// on.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/io/KvGeFilerChecks.h"

namespace {

// NaN answers false to every ordered comparison, so a test such as w <= 0 lets it through; the
// rows that use it hold the check to asking for finite numbers.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// One call of the check and the status it must give. The lists only refer to their numbers, which
// live as long as kDefinitions because it is initialised with them in place; a row copied out of a
// shorter-lived table would be left with dangling lists.
struct Definition {
    const char* name;
    int degree;
    bool periodic;
    std::initializer_list<double> knots;
    // A count only: the test makes up the coordinates, finite and distinct.
    int points;
    // Empty for a curve that is not rational; otherwise one weight is due for each point.
    std::initializer_list<double> weights;
    double knotTolerance;
    Kvex::ErrorStatus expected;
};

// The plain form takes points + degree + 1 knots, 4 + 3 + 1 = 8 for the clamped cubic; the
// periodic rows pass with points + 1 knots or with as many as points. "knot range empty" has the
// right count, 3 + 2 + 1 = 6, but its range runs from knots[2] = 1 to knots[3] = 1. In "knot step
// denormal" both knots are normal numbers, while their difference, about 1e-313, is not.
const Definition kDefinitions[] = {
    {"clamped cubic", 3, false, {0, 0, 0, 0, 1, 1, 1, 1}, 4, {}, 1e-9, Kvex::kOk},
    {"unclamped quadratic", 2, false, {0, 1, 2, 3, 4, 5, 6, 7}, 5, {}, 1e-9, Kvex::kOk},
    {"rational", 2, false, {0, 0, 0, 1, 1, 1}, 3, {1, 0.5, 1}, 1e-9, Kvex::kOk},
    {"periodic, knots one more than points", 3, true, {0, 1, 2, 3, 4}, 4, {}, 1e-9, Kvex::kOk},
    {"periodic, equal counts", 3, true, {0, 1, 2, 3}, 4, {}, 1e-9, Kvex::kOk},
    {"equal counts, not periodic", 3, false, {0, 1, 2, 3}, 4, {}, 1e-9, Kvex::kInvalidData},
    {"degree 0", 0, false, {0, 1, 2}, 2, {}, 1e-9, Kvex::kInvalidData},
    {"degree -1", -1, false, {0, 1}, 2, {}, 1e-9, Kvex::kInvalidData},
    {"degree huge", 1 << 30, false, {0, 1}, 1, {}, 1e-9, Kvex::kInvalidData},
    {"degree past the cap", 65, false, {0, 1}, 70, {}, 1e-9, Kvex::kInvalidData},
    {"degree past the curve's own cap", 26, false, {0, 1}, 30, {}, 1e-9, Kvex::kInvalidData},
    {"degree not below the point count", 3, false, {0, 0, 0, 0, 1, 1, 1}, 3, {}, 1e-9, Kvex::kInvalidData},
    {"knot count of no form", 3, false, {0, 0, 0, 0, 1, 1, 1}, 4, {}, 1e-9, Kvex::kInvalidData},
    {"knots decreasing", 1, false, {0, 0, 2, 1, 3, 3}, 4, {}, 1e-9, Kvex::kInvalidData},
    {"knots all equal", 1, false, {1, 1, 1, 1}, 2, {}, 1e-9, Kvex::kInvalidData},
    {"knot repeated past degree + 1", 1, false, {0, 0, 0.5, 0.5, 0.5, 1, 1}, 5, {}, 1e-9, Kvex::kInvalidData},
    {"knot not a number", 1, false, {0, 0, kNaN, 1, 1}, 3, {}, 1e-9, Kvex::kInvalidData},
    {"knot infinite", 1, false, {0, 0, 1, kInf, kInf}, 3, {}, 1e-9, Kvex::kInvalidData},
    {"knot denormal", 1, false, {0, 0, 4.9e-324, 1, 1}, 3, {}, 1e-9, Kvex::kInvalidData},
    {"knot step denormal", 1, false, {0, 0, 3e-308, 3.00001e-308, 1, 1}, 4, {}, 1e-9, Kvex::kInvalidData},
    {"knot range empty", 2, false, {0, 1, 1, 1, 2, 3}, 3, {}, 1e-9, Kvex::kInvalidData},
    {"periodic, last knot repeated", 3, true, {0, 1, 2, 3, 3}, 4, {}, 1e-9, Kvex::kInvalidData},
    {"weight zero", 1, false, {0, 0, 1, 1}, 2, {1, 0}, 1e-9, Kvex::kInvalidData},
    {"weight negative", 1, false, {0, 0, 1, 1}, 2, {1, -2}, 1e-9, Kvex::kInvalidData},
    {"weight not a number", 1, false, {0, 0, 1, 1}, 2, {kNaN, 1}, 1e-9, Kvex::kInvalidData},
    {"weight infinite", 1, false, {0, 0, 1, 1}, 2, {kInf, 1}, 1e-9, Kvex::kInvalidData},
    {"weight denormal", 1, false, {0, 0, 1, 1}, 2, {1, 4.9e-324}, 1e-9, Kvex::kInvalidData},
    // Speeds whose square would overflow: a span too narrow for its points,
    // weights too far apart.
    {"span too narrow", 1, false, {0, 0, 1e-300, 1, 1}, 3, {}, 1e-9, Kvex::kInvalidData},
    {"weights too far apart", 1, false, {0, 0, 1, 1}, 2, {1e-160, 1}, 1e-9, Kvex::kInvalidData},
    {"weights fewer than points", 1, false, {0, 0, 1, 1}, 2, {1}, 1e-9, Kvex::kInvalidData},
    {"weight overflowing its point", 1, false, {0, 0, 1, 1}, 2, {1, 1e308}, 1e-9, Kvex::kInvalidData},
    {"knot tolerance not a number", 1, false, {0, 0, 1, 1}, 2, {}, kNaN, Kvex::kInvalidData},
    {"knot tolerance negative", 1, false, {0, 0, 1, 1}, 2, {}, -1e-9, Kvex::kInvalidData},
    {"knot tolerance zero", 1, false, {0, 0, 1, 1}, 2, {}, 0.0, Kvex::kInvalidData},
};

TEST(FilerChecks, NurbsDefinitions) {
    for (const Definition& d : kDefinitions) {
        SCOPED_TRACE(d.name);
        // The tolerance reaches the check inside the knot vector, not as an argument of its own.
        KvGeKnotVector knots(d.knotTolerance);
        for (double k : d.knots) knots.append(k);
        KvGePoint3dArray points;
        // The second point is (1, 10, 0), so a weight of 1e308 overflows on its y: 10 * 1e308 is
        // past the largest double, about 1.8e308.
        for (int i = 0; i < d.points; ++i) points.append(KvGePoint3d(i, 10.0 * i, 0.0));
        KvGeDoubleArray weights;
        for (double w : d.weights) weights.append(w);
        EXPECT_EQ(KvGeFilerChecks::checkNurbsDefinition(d.degree, d.periodic, knots, points, weights),
                  d.expected);
    }
}

// Two points of degree 1 with 2 + 1 + 1 = 4 knots make a sound definition, so the refusal can only
// come from the NaN.
TEST(FilerChecks, NurbsControlPointsMustBeFinite) {
    KvGeKnotVector knots(1e-9);
    for (double k : {0.0, 0.0, 1.0, 1.0}) knots.append(k);
    KvGePoint3dArray points;
    points.append(KvGePoint3d(0.0, 0.0, 0.0));
    // Only the last point's y is spoiled: looking at x alone, or at the first point alone, would
    // miss it.
    points.append(KvGePoint3d(0.0, kNaN, 0.0));
    EXPECT_EQ(KvGeFilerChecks::checkNurbsDefinition(1, false, knots, points, KvGeDoubleArray()),
              Kvex::kInvalidData);
}

}  // namespace
