/*
 * Builds recorded filer streams whose framing is valid but whose data a reader has to turn down. A
 * table row goes through the small array builders into recordOf, which plays the fields through a
 * field writer into a recording filer and keeps the log; a test then replays that log to a reader.
 * The entity code comes first because the tests read it off before they read the fields into an
 * entity. No curve is built on the way, so no curve constructor gets to reject or mend the values.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGeKnotVector.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/io/KvGeFieldStream.h"
#include "tests/kernel/io/RecordingFiler.h"

namespace kvtest {

// Records that no writer makes, each field sound on its own but the whole no
// curve: NURBS definitions and cubic-spline fit data that a reader must
// refuse as a whole. Shared by the hostile tests and the fuzz seeds; written
// for version 3.2.
struct HostileStream {
    std::string name;
    std::vector<FilerEntry> log;
};

template <class... Fields>
std::vector<FilerEntry> recordOf(std::int32_t code, const Fields&... fields) {
    RecordingFiler filer;
    (void)KvGeFieldWriter(&filer, KvGeLibVersion::kVersion3_2)(code, fields...);
    // Copied out, so that the stream outlives the filer that recorded it.
    return filer.log;
}

// The default tolerance is for cases that spoil something else; the cubic-spline cases all use it.
inline KvGeKnotVector knotsOf(std::initializer_list<double> values, double tolerance = 1e-9) {
    KvGeKnotVector knots(tolerance);
    for (double k : values) knots.append(k);
    return knots;
}

inline KvGeDoubleArray doublesOf(std::initializer_list<double> values) {
    KvGeDoubleArray array;
    for (double v : values) array.append(v);
    return array;
}

// Gives (0, 0, 0), (1, 10, 0), (2, 20, 0) and so on: finite and distinct, so that the points are
// no ground for refusal unless a case spoils one.
inline KvGePoint3dArray pointsAlong(int count) {
    KvGePoint3dArray points;
    for (int i = 0; i < count; ++i) points.append(KvGePoint3d(i, 10.0 * i, 0.0));
    return points;
}

inline std::vector<HostileStream> hostileNurbsStreams() {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The smallest positive double: it passes a test for greater than 0, yet its reciprocal
    // overflows to infinity.
    constexpr double kDenormal = std::numeric_limits<double>::denorm_min();
    struct Case {
        const char* name;
        std::int32_t degree;
        bool periodic;
        // Refers to numbers that live as long as the cases array, to the end of the function; the
        // streams returned hold recorded entries and none of these lists.
        std::initializer_list<double> knots;
        int points;
        std::initializer_list<double> weights;
        double knotTolerance;
    };
    // "degree not below the point count" has the right number of knots, 3 + 3 + 1 = 7, so the
    // degree alone is wrong; "knots one short" has 5 where 3 + 2 + 1 = 6 are due.
    const Case cases[] = {
        {"knot not a number", 1, false, {0, 0, kNaN, 1, 1}, 3, {}, 1e-9},
        {"knot infinite", 1, false, {0, 0, 1, kInf, kInf}, 3, {}, 1e-9},
        {"knot denormal", 1, false, {0, 0, kDenormal, 1, 1}, 3, {}, 1e-9},
        {"weight not a number", 1, false, {0, 0, 1, 1}, 2, {kNaN, 1}, 1e-9},
        {"weight infinite", 1, false, {0, 0, 1, 1}, 2, {1, kInf}, 1e-9},
        {"weight denormal", 1, false, {0, 0, 1, 1}, 2, {kDenormal, 1}, 1e-9},
        {"weight zero", 1, false, {0, 0, 1, 1}, 2, {1, 0}, 1e-9},
        {"weight negative", 1, false, {0, 0, 1, 1}, 2, {-1, 1}, 1e-9},
        {"degree 0", 0, false, {0, 1, 2}, 2, {}, 1e-9},
        {"degree negative", -3, false, {0, 1}, 2, {}, 1e-9},
        {"degree huge", 1 << 30, false, {0, 1}, 2, {}, 1e-9},
        {"degree not below the point count", 3, false, {0, 0, 0, 0, 1, 1, 1}, 3, {}, 1e-9},
        {"knots decreasing", 1, false, {0, 0, 2, 1, 3, 3}, 4, {}, 1e-9},
        {"knots all equal", 1, false, {1, 1, 1, 1}, 2, {}, 1e-9},
        {"knots one short", 2, false, {0, 0, 0, 1, 1}, 3, {}, 1e-9},
        {"weights one short", 1, false, {0, 0, 1, 1}, 2, {1}, 1e-9},
        {"weights one more", 1, false, {0, 0, 1, 1}, 2, {1, 1, 1}, 1e-9},
        {"knot tolerance not a number", 1, false, {0, 0, 1, 1}, 2, {}, kNaN},
        {"knot tolerance zero", 1, false, {0, 0, 1, 1}, 2, {}, 0.0},
    };
    std::vector<HostileStream> streams;
    for (const Case& c : cases) {
        const bool evaluationMode = false;
        // Bounded on both sides with lower below upper, as a NURBS interval must be, so that its
        // own form is no reason to refuse the record.
        const KvGeInterval interval(0.0, 1.0, 1e-12);
        // The arguments follow the order of the record's fields; in another order a case could be
        // refused for its layout and prove nothing about its values.
        streams.push_back({c.name, recordOf(KvGeEntityType::kNurbCurve3d, evaluationMode, c.periodic, c.degree,
                                            knotsOf(c.knots, c.knotTolerance), doublesOf(c.weights),
                                            pointsAlong(c.points), interval)});
    }
    return streams;
}

inline std::vector<HostileStream> hostileCubicSplineStreams() {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        bool periodic;
        std::initializer_list<double> params;
        int points;
        int derivs;
        double spoil;  // given to the first point's x when not 0
    };
    // One parameter is due for each point. The step of 1e-310 still rises, so a test for
    // increasing order alone would accept it. "point infinite" brings four derivatives for four
    // points, which leaves the infinity as the only fault.
    const Case cases[] = {
        {"parameters one short", false, {0, 1, 2}, 4, 0, 0},
        {"parameters one more", false, {0, 1, 2, 3, 4}, 4, 0, 0},
        {"parameters repeated", false, {0, 1, 1, 2}, 4, 0, 0},
        {"parameters falling", false, {0, 2, 1, 3}, 4, 0, 0},
        {"parameter step denormal", false, {0, 1e-310, 1, 2}, 4, 0, 0},
        {"one point", false, {0}, 1, 0, 0},
        {"one derivative", false, {0, 1, 2, 3}, 4, 1, 0},
        {"three derivatives of four", false, {0, 1, 2, 3}, 4, 3, 0},
        {"five derivatives of four", true, {0, 1, 2, 3}, 4, 5, 0},
        {"point not a number", false, {0, 1, 2, 3}, 4, 0, kNaN},
        {"point infinite", false, {0, 1, 2, 3}, 4, 4, kInf},
    };
    std::vector<HostileStream> streams;
    for (const Case& c : cases) {
        KvGePoint3dArray points = pointsAlong(c.points);
        // NaN != 0 is true, so a NaN is put in just as infinity is. The first point's x is 0 to
        // begin with, so 0 is free to mean that nothing is spoiled.
        if (c.spoil != 0 && !points.isEmpty()) points[0].x = c.spoil;
        KvGeVector3dArray derivs;
        for (int i = 0; i < c.derivs; ++i) derivs.append(KvGeVector3d(1.0, 0.0, 0.0));
        streams.push_back({c.name, recordOf(KvGeEntityType::kCubicSplineCurve3d, c.periodic, knotsOf(c.params),
                                            points, derivs)});
    }
    return streams;
}

}  // namespace kvtest
