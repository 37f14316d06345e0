#pragma once

#include <cstdint>

#include "kernel/entities/arcs/KvGeConstructionStatus.h"
#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector2d.h"

class KvGeEllipArc2d;

// The planar line problems of the arc code. Each constructor solves one
// problem and keeps up to four lines: line i is points[i] + s directions[i]
// with a unit direction, and its two ends (tangent points, or start and end)
// lie at s = params1[i] and s = params2[i]. When nothing is found, count is 0
// and status says why, a KvGeTangentLineStatus code.
class KvGeTangentLines : public KvGeHeapObject<KvGeTangentLines> {
public:
    KvGeTangentLines() noexcept = default;
    // Through the point, tangent to the circle: up to 2.
    KvGeTangentLines(const KvGePoint2d& centre, double radius, const KvGePoint2d& point,
                     const KvGeTol& tol = kvGeGlobalTol) noexcept;
    // Common tangents of two circles, the outer ones first: up to 4.
    KvGeTangentLines(const KvGePoint2d& centre1, double radius1, const KvGePoint2d& centre2,
                     double radius2, const KvGeTol& tol = kvGeGlobalTol) noexcept;

    // Through the point, tangent to the full ellipse of the arc: up to 2,
    // each from the point to its point of contact (params1 0, params2 the
    // distance).
    KvGeTangentLines(const KvGeEllipArc2d& ellipse, const KvGePoint2d& point,
                     const KvGeTol& tol = kvGeGlobalTol) noexcept;

    // Copy line i out; nothing for an index outside the lines found.
    void lineAt(int i, KvGePoint2d& point, KvGeVector2d& direction) const noexcept;
    void lineAt(int i, KvGePoint2d& point, KvGeVector2d& direction, KvGePoint2d& end1,
                KvGePoint2d& end2) const noexcept;
    // The line with the smallest sum of distances from p1 and p2 (which may
    // be null); the earlier index on equal sums; -1 when there is no line.
    int bestFit(const KvGePoint2d& p1, const KvGePoint2d* p2 = nullptr) const noexcept;

    KvGePoint2d points[4];
    KvGeVector2d directions[4];
    double params1[4] = {0.0, 0.0, 0.0, 0.0};
    double params2[4] = {0.0, 0.0, 0.0, 0.0};
    std::int32_t count = 0;
    std::int32_t status = 0;

private:
    void pointAndCircle(const KvGePoint2d& centre, double radius, const KvGePoint2d& point,
                        const KvGeTol& tol) noexcept;
    void twoCircles(const KvGePoint2d& centre1, double radius1, const KvGePoint2d& centre2,
                    double radius2, const KvGeTol& tol) noexcept;
    void pointAndEllipse(const KvGeEllipArc2d& ellipse, const KvGePoint2d& point,
                         const KvGeTol& tol) noexcept;
    void add(const KvGePoint2d& start, const KvGeVector2d& direction, double param1,
             double param2) noexcept;
    // The line from t2 towards t1, its first end at t1.
    void addBetween(const KvGePoint2d& t1, const KvGePoint2d& t2) noexcept;
    void fail(int code) noexcept;
};
