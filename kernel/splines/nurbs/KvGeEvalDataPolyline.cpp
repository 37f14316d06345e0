/*
 * Answers nearest-point, containment and plane-crossing queries on a polyline of mCount vertices
 * with mDimension coordinates. A place on it is given as a segment index and a fraction from 0 at
 * the segment's start to 1 at its end. Distances are compared as squares; nearestSegment and
 * nearestVertex take the root on return, while segmentDistance returns the square.
 * nextCandidateSegment is meant to be called repeatedly, its state argument carrying the position
 * between calls.
 */
#include "kernel/splines/nurbs/KvGeEvalDataPolyline.h"

#include <algorithm>
#include <cmath>

#include "kernel/foundation/KvGeHookTable.h"
#include "kernel/foundation/KvGeTol.h"

namespace {

double dot(int d, const double* a, const double* b) noexcept {
    double s = 0.0;
    for (int k = 0; k < d; ++k) s += a[k] * b[k];
    return s;
}

double squaredDistance(int d, const double* a, const double* b) noexcept {
    double s = 0.0;
    for (int k = 0; k < d; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
    return s;
}

}  // namespace

KvGeEvalDataPolyline::~KvGeEvalDataPolyline() {
    // Data that is not owned is left to its holder. The cast is needed because mData points to
    // const values, even when the array belongs to this object.
    if (mOwnsData) freeArray(const_cast<double*>(mData));
}

// Returns the squared distance. For a = (0, 0), b = (4, 0), q = (1, 3): ee = 16 and f = 4, so the
// fraction is 0.25 and the result 10 - 16/16 = 9.
double KvGeEvalDataPolyline::segmentDistance(int d, const double* a, const double* b,
                                             const double* q, double& fraction,
                                             const KvGeTol& tol) noexcept {
    double e[8];
    double g[8];
    // The local arrays hold eight values, so coordinates past the eighth are ignored.
    d = std::min(d, 8);
    for (int k = 0; k < d; ++k) {
        e[k] = b[k] - a[k];
        g[k] = q[k] - a[k];
    }
    const double ee = dot(d, e, e);
    const double eps = tol.pointTolerance();
    // A segment no longer than the tolerance has no usable direction; it counts as its end point,
    // which also avoids dividing by a vanishing ee.
    if (ee <= eps * eps) {
        fraction = 1.0;
        return squaredDistance(d, q, b);
    }
    const double f = dot(d, e, g);
    if (f <= 0.0) {
        fraction = 0.0;
        return dot(d, g, g);
    }
    if (f >= ee) {
        fraction = 1.0;
        return squaredDistance(d, q, b);
    }
    fraction = f / ee;
    // Pythagoras: the square of q's offset less that of its part along the segment. Rounding can
    // push this slightly below zero for a point on the line, hence the floor.
    return std::max(dot(d, g, g) - f * f / ee, 0.0);
}

double KvGeEvalDataPolyline::nearestSegment(const double* q, int& segment, double& fraction,
                                            const KvGeTol& tol) const noexcept {
    // Without vertices, segment and fraction are left as the caller had them.
    if (mCount <= 0 || !mData) return -1.0;
    const int d = mDimension;
    const double eps = tol.pointTolerance();
    // Starting from the first vertex gives a valid answer for a single-vertex polyline too:
    // segment 0, fraction 0.
    double best = squaredDistance(d, q, vertex(0));
    segment = 0;
    fraction = 0.0;
    for (int i = 0; i + 1 < mCount; ++i) {
        const double* a = vertex(i);
        const double* b = vertex(i + 1);
        double ee = 0.0;
        double f = 0.0;
        for (int k = 0; k < d; ++k) {
            const double e = b[k] - a[k];
            ee += e * e;
            f += e * (q[k] - a[k]);
        }
        double distance;
        double along;
        if (ee <= eps * eps) {
            distance = squaredDistance(d, q, b);
            along = 1.0;
        } else if (f > ee) {
            // The projection falls past b. That vertex is the start of the next segment and is
            // considered there, or after the loop if it is the last, so nothing is lost by
            // skipping.
            continue;
        } else if (f < 0.0) {
            distance = squaredDistance(d, q, a);
            along = 0.0;
        } else {
            distance = std::max(squaredDistance(d, q, a) - f * f / ee, 0.0);
            along = f / ee;
        }
        // The strict comparison keeps the earliest segment when distances tie.
        if (distance < best) {
            best = distance;
            segment = i;
            fraction = along;
        }
    }
    if (mCount > 1) {
        const double last = squaredDistance(d, q, vertex(mCount - 1));
        if (last < best) {
            best = last;
            segment = mCount - 2;
            fraction = 1.0;
        }
    }
    return std::sqrt(std::max(best, 0.0));
}

// Pass a negative state to begin; afterwards it holds the segment last returned and the search
// resumes behind it. A point on an interior vertex can be reported twice, with fraction 1 on one
// segment and 0 on the next.
bool KvGeEvalDataPolyline::nextCandidateSegment(const double* q, int& state, double& fraction,
                                                const KvGeTol& tol) const noexcept {
    if (mCount <= 0 || !mData) return false;
    const int d = std::min(mDimension, 8);
    const double eps = tol.pointTolerance();
    const int from = std::max(state, -1) + 1;
    for (int i = from; i + 1 < mCount; ++i) {
        const double* a = vertex(i);
        const double* b = vertex(i + 1);
        // A box test widened by the tolerance discards most distant segments before the products
        // are formed.
        bool inside = true;
        for (int k = 0; k < d && inside; ++k)
            inside = q[k] >= std::min(a[k], b[k]) - eps && q[k] <= std::max(a[k], b[k]) + eps;
        if (!inside) continue;
        double e[8];
        double g[8];
        for (int k = 0; k < d; ++k) {
            e[k] = b[k] - a[k];
            g[k] = q[k] - a[k];
        }
        const double ee = dot(d, e, e);
        const double gg = dot(d, g, g);
        const double eg = dot(d, e, g);
        // The first test is the squared distance to the line multiplied by ee, so a zero-length
        // segment needs no division. Points past the end are left to the next segment; points
        // before the start pass only within tolerance of a.
        if (ee * gg - eg * eg > eps * eps * ee || eg > ee || (eg < 0.0 && gg > eps * eps)) continue;
        const double length = std::sqrt(ee);
        fraction = length < eps ? 0.0 : std::min(std::sqrt(gg) / length, 1.0);
        state = i;
        return true;
    }
    // Past every segment only the last vertex is left.
    if (from <= mCount - 1 && mCount >= 2 &&
        squaredDistance(d, q, vertex(mCount - 1)) <= eps * eps && state < mCount - 2) {
        // The condition on state keeps the last segment from being returned again, so repeated
        // calls come to an end.
        state = mCount - 2;
        fraction = 1.0;
        return true;
    }
    return false;
}

double KvGeEvalDataPolyline::nearestVertex(const double* q, int& index) const noexcept {
    if (mCount <= 0 || !mData) return -1.0;
    double best = squaredDistance(mDimension, q, vertex(0));
    index = 0;
    for (int i = 1; i < mCount; ++i) {
        const double distance = squaredDistance(mDimension, q, vertex(i));
        if (distance < best) {
            best = distance;
            index = i;
        }
    }
    return std::sqrt(best);
}

// The result keeps its sign, telling the side of the plane, and is a true distance only for a unit
// normal. Without vertices, index is -1 and the result 0.
double KvGeEvalDataPolyline::vertexNearestPlane(const double* origin, const double* normal,
                                                int& index) const noexcept {
    index = -1;
    double best = 0.0;
    for (int i = 0; i < mCount && mData; ++i) {
        double signedDistance = 0.0;
        for (int k = 0; k < mDimension; ++k)
            signedDistance += (vertex(i)[k] - origin[k]) * normal[k];
        if (index < 0 || std::fabs(signedDistance) < std::fabs(best)) {
            best = signedDistance;
            index = i;
        }
    }
    return best;
}

// Stops at the first meeting in vertex order. The tolerance is compared with values scaled by the
// normal's length, so it is a distance only for a unit normal.
bool KvGeEvalDataPolyline::planeCrossing(const double* origin, const double* normal, int& segment,
                                         double& fraction, const KvGeTol& tol) const noexcept {
    if (mCount <= 0 || !mData) return false;
    const double eps = tol.pointTolerance();
    const auto side = [&](int i) {
        double e = 0.0;
        for (int k = 0; k < mDimension; ++k) e += (vertex(i)[k] - origin[k]) * normal[k];
        return e;
    };
    double previous = side(0);
    for (int i = 0; i < mCount; ++i) {
        const double e = i == 0 ? previous : side(i);
        if (std::fabs(e) < eps) {
            // A vertex on the plane is reported as the end of the segment before it, except the
            // first, which is the start of segment 0.
            segment = std::max(i - 1, 0);
            fraction = i == 0 ? 0.0 : 1.0;
            return true;
        }
        if (i > 0 && (previous < 0.0) != (e < 0.0)) {
            segment = i - 1;
            // Signed distances vary linearly along a segment: from -1 to 3 the crossing lies at
            // 1/4. Both values have passed the tolerance test and differ in sign, so the divisor
            // is not zero.
            fraction = std::fabs(previous) / std::fabs(e - previous);
            return true;
        }
        previous = e;
    }
    return false;
}

// Vertices are compared pairwise in order, so the same shape run backwards does not count as
// equal. A gap of exactly the tolerance still does.
bool KvGeEvalDataPolyline::isEqualTo(const KvGeEvalDataPolyline& other,
                                     const KvGeTol& tol) const noexcept {
    if (other.mDimension != mDimension || other.mCount != mCount) return false;
    const double eps = tol.pointTolerance();
    for (int i = 0; i < mCount; ++i)
        if (squaredDistance(mDimension, vertex(i), other.vertex(i)) > eps * eps) return false;
    return true;
}
