// Centroids, scatter matrices and the principal-axis fits of lines and
// planes to point sets; and the kernel's interrupt check.
#include "kernel/foundation/KvGeFit.h"

#include <cmath>

#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGePoint2dArray.h"
#include "kernel/foundation/KvGePoint3dArray.h"

// Answers false on every poll, so long iterations run to their end unless another check is
// installed.
bool kvGeDefaultInterruptCheck() noexcept { return false; }

// Constant initialisation sets the pointer before any dynamic initialiser runs, so a poll made
// during program start already finds a callable function.
constinit KvGeInterruptCheck kvGeInterruptCheck = kvGeDefaultInterruptCheck;

namespace {

// The 3-D computations read their points through an accessor, so that the
// weighted fit divides by the weights on the fly instead of copying.
struct PlainPoints {
    // Held by reference: the accessor must not outlive the array. The fits build it for the length
    // of one call.
    const KvGePoint3dArray& points;
    int count() const noexcept { return points.length(); }
    KvGePoint3d at(int i) const noexcept { return points[i]; }
};

// Performs no checks of its own. Equal counts and non-zero weights are preconditions, which
// fitPlaneWeighted tests before building one.
struct HomogeneousPoints {
    const KvGePoint3dArray& points;
    const KvGeDoubleArray& weights;
    int count() const noexcept { return points.length(); }
    // The division is repeated on each pass over the points. For example, (2, 4, 6) with weight 2
    // is read as (1, 2, 3).
    KvGePoint3d at(int i) const noexcept { return points[i] / weights[i]; }
};

// With no points this divides 0 by 0 and gives coordinates that are not numbers, so axisOfSpread
// tests the count before it gets here.
template <class Points>
KvGePoint3d centroidOf(const Points& pts) noexcept {
    double x = 0.0, y = 0.0, z = 0.0;
    const int n = pts.count();
    for (int i = 0; i < n; ++i) {
        const KvGePoint3d p = pts.at(i);
        x += p.x;
        y += p.y;
        z += p.z;
    }
    const double count = n;
    return KvGePoint3d(x / count, y / count, z / count);
}

// Sums products of the deviations from c without dividing by the count; that scales the
// eigenvalues but changes neither the axes nor their order. Points (0,0,0) and (2,0,0) about
// (1,0,0) give xx = 2 and zeros elsewhere.
template <class Points>
void scatterOf(const Points& pts, const KvGePoint3d& c, double sums[9]) noexcept {
    double xx = 0.0, xy = 0.0, xz = 0.0, yy = 0.0, yz = 0.0, zz = 0.0;
    const int n = pts.count();
    for (int i = 0; i < n; ++i) {
        const KvGeVector3d d = pts.at(i) - c;
        xx += d.x * d.x;
        xy += d.x * d.y;
        xz += d.x * d.z;
        yy += d.y * d.y;
        yz += d.y * d.z;
        zz += d.z * d.z;
    }
    // The matrix is symmetric, so six sums fill nine row-major places; the off-diagonal ones are
    // stored twice.
    sums[0] = xx;
    sums[1] = xy;
    sums[2] = xz;
    sums[3] = xy;
    sums[4] = yy;
    sums[5] = yz;
    sums[6] = xz;
    sums[7] = yz;
    sums[8] = zz;
}

NmMatrix matrixOf(const double sums[9]) noexcept {
    NmMatrix m(3, 3);
    // Without its storage the matrix is returned as it is; callers recognise this by a row count
    // other than 3.
    if (m.rows() != 3) return m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.at(i, j) = sums[3 * i + j];
    return m;
}

// Centroid and eigen decomposition of the scatter matrix; false when the
// matrix cannot be had or an eigenvalue does not converge.
template <class Points>
bool principalAxes(const Points& pts, KvGePoint3d& c, NmMatrix& axes, NmVector& values) noexcept {
    // Written before anything can fail, so c may have changed even when the result is false. The
    // fits pass a local for that reason.
    c = centroidOf(pts);
    double sums[9];
    scatterOf(pts, c, sums);
    axes = matrixOf(sums);
    // The decomposition replaces the scatter matrix in axes with the eigenvectors, one per column,
    // where column j belongs to values[j].
    if (axes.rows() != 3 || !axes.symmetricEigen(values) || values.size() != 3) return false;
    return true;
}

// Valid only after principalAxes has succeeded; before that the columns are still scatter sums.
KvGeVector3d axis(const NmMatrix& axes, int j) noexcept {
    return KvGeVector3d(axes.get(0, j), axes.get(1, j), axes.get(2, j));
}

// The centroid and the principal axis of the largest spread (of the
// smallest when `largest` is false); false without points or axes.
template <class Points>
bool axisOfSpread(const Points& pts, bool largest, KvGePoint3d& c, KvGeVector3d& d) noexcept {
    if (pts.count() == 0) return false;
    NmMatrix axes;
    NmVector values;
    if (!principalAxes(pts, c, axes, values)) return false;
    // Eigenvalues are searched, not assumed sorted. Values 5, 0, 3 pick column 0 for the largest
    // and 1 for the smallest; on a tie the lower index stays.
    int pick = 0;
    for (int j = 1; j < 3; ++j)
        if (largest ? values[j] > values[pick] : values[j] < values[pick]) pick = j;
    d = axis(axes, pick);
    return true;
}

template <class Points>
bool fitPlaneOf(const Points& pts, KvGePoint3d& point, KvGeVector3d& normal, double tol) noexcept {
    KvGePoint3d c;
    KvGeVector3d n;
    if (!axisOfSpread(pts, false, c, n)) return false;
    // Set before the tolerance test, so a false caused by a distant point still leaves the best
    // plane in the outputs. A false from axisOfSpread leaves them untouched.
    point = c;
    normal = n;
    const int count = pts.count();
    for (int i = 0; i < count; ++i) {
        // Written so that a distance that is not a number fails.
        if (!(std::fabs(n.dotProduct(pts.at(i) - c)) <= tol)) return false;
    }
    return true;
}

// Takes the centre from the caller: fitLine2d reuses the centroid it needs anyway, and
// secondMoments2d can pass a plain point for an empty array.
void moments2dAbout(const KvGePoint2dArray& points, const KvGePoint2d& c, double sums[4]) noexcept {
    double xx = 0.0, xy = 0.0, yy = 0.0;
    const int n = points.length();
    for (int i = 0; i < n; ++i) {
        const KvGeVector2d d = points[i] - c;
        xx += d.x * d.x;
        xy += d.x * d.y;
        yy += d.y * d.y;
    }
    sums[0] = xx;
    sums[1] = xy;
    sums[2] = xy;
    sums[3] = yy;
}

}  // namespace

KvGePoint2d KvGeFit::centroid2d(const KvGePoint2dArray& points) noexcept {
    double x = 0.0, y = 0.0;
    const int n = points.length();
    for (int i = 0; i < n; ++i) {
        x += points[i].x;
        y += points[i].y;
    }
    const double count = n;
    return KvGePoint2d(x / count, y / count);
}

KvGePoint3d KvGeFit::centroid3d(const KvGePoint3dArray& points) noexcept {
    return centroidOf(PlainPoints{points});
}

void KvGeFit::secondMoments2d(const KvGePoint2dArray& points, double sums[4]) noexcept {
    // No points, no centroid: the sums stay 0.
    moments2dAbout(points, points.length() > 0 ? centroid2d(points) : KvGePoint2d(), sums);
}

void KvGeFit::secondMoments3d(const KvGePoint3dArray& points, double sums[9]) noexcept {
    const PlainPoints pts{points};
    // An empty array needs no special case: its centroid is not a number, but the loop that would
    // use it does not run and the sums stay 0.
    scatterOf(pts, centroidOf(pts), sums);
}

NmMatrix KvGeFit::secondMomentMatrix(const KvGePoint3dArray& points) noexcept {
    double sums[9];
    secondMoments3d(points, sums);
    return matrixOf(sums);
}

bool KvGeFit::fitLine2d(const KvGePoint2dArray& points, KvGePoint2d& point,
                        KvGeVector2d& direction, double tol) noexcept {
    const int count = points.length();
    if (count == 0) return false;
    const KvGePoint2d c = centroid2d(points);
    double sums[4];
    moments2dAbout(points, c, sums);
    NmMatrix m(2, 2);
    if (m.rows() != 2) return false;
    m.at(0, 0) = sums[0];
    m.at(0, 1) = sums[1];
    m.at(1, 0) = sums[2];
    m.at(1, 1) = sums[3];
    NmVector values;
    if (!m.symmetricEigen(values) || values.size() != 2) return false;
    // The larger eigenvalue marks the line's direction; equal values choose column 1.
    const int major = values[0] <= values[1] ? 1 : 0;
    const KvGeVector2d d(m.get(0, major), m.get(1, major));
    // The direction turned a quarter turn, so its dot product with a deviation is the signed
    // distance from the line through the centroid.
    const KvGeVector2d n(-d.y, d.x);
    // Starting at 0 is sound because offsets from the centroid sum to zero, so their range
    // includes 0 up to rounding.
    double smallest = 0.0, largest = 0.0;
    for (int i = 0; i < count; ++i) {
        const double e = n.dotProduct(points[i] - c);
        if (e < smallest) smallest = e;
        if (e > largest) largest = e;
        // Both comparisons above are false for such an offset and would skip it silently. Once
        // stored it stays, since later comparisons with it are false too, and the width test then
        // fails.
        if (std::isnan(e)) largest = e;  // the band cannot be trusted
    }
    if (!(largest - smallest <= 2.0 * tol)) return false;
    // Moves from the centroid to the middle of the band. Offsets from -0.25 to 0.75 with tol 0.5
    // just pass with width 1; the point shifts by 0.25 along n, leaving both extremes 0.5 away.
    point = c + ((smallest + largest) / 2.0) * n;
    direction = d;
    return true;
}

bool KvGeFit::fitLine3d(const KvGePoint3dArray& points, KvGePoint3d& point,
                        KvGeVector3d& direction, double tol) noexcept {
    const PlainPoints pts{points};
    KvGePoint3d c;
    KvGeVector3d d;
    if (!axisOfSpread(pts, true, c, d)) return false;
    // Unlike fitLine2d, the outputs are set before the distances are tested, and the point stays
    // at the centroid.
    point = c;
    direction = d;
    const int count = pts.count();
    for (int i = 0; i < count; ++i) {
        const KvGePoint3d p = points[i];
        // Foot of the perpendicular from p, which relies on d having unit length. With c at the
        // origin and d = (1,0,0), p = (3,0.5,0) has its foot at (3,0,0) and lies 0.5 away.
        const KvGePoint3d foot = c + d.dotProduct(p - c) * d;
        if (!(p.distanceTo(foot) <= tol)) return false;
    }
    return true;
}

bool KvGeFit::fitPlane(const KvGePoint3dArray& points, KvGePoint3d& point, KvGeVector3d& normal,
                       double tol) noexcept {
    return fitPlaneOf(PlainPoints{points}, point, normal, tol);
}

bool KvGeFit::fitPlaneWeighted(const KvGePoint3dArray& points, const KvGeDoubleArray& weights,
                               KvGePoint3d& point, KvGeVector3d& normal, double tol) noexcept {
    // A zero weight is a point at infinity; a missing one would be read past
    // the end. Neither has a Cartesian place to fit.
    if (weights.length() != points.length()) return false;
    // The comparison is exact, so negative and very small weights are accepted. Two empty arrays
    // pass as well and are turned down later by the count test in axisOfSpread.
    for (int i = 0; i < weights.length(); ++i)
        if (weights[i] == 0.0) return false;
    return fitPlaneOf(HomogeneousPoints{points, weights}, point, normal, tol);
}
