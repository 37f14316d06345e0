#pragma once

#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector2d.h"
#include "kernel/foundation/KvGeVector3d.h"
#include "kernel/foundation/NmMatrix.h"

class KvGePoint2dArray;
class KvGePoint3dArray;
class KvGeDoubleArray;
class KvGeLine2d;
class KvGeLine3d;
class KvGePlane;

// Polled by long iterations; true asks them to stop.
using KvGeInterruptCheck = bool (*)();
bool kvGeDefaultInterruptCheck() noexcept;
extern constinit KvGeInterruptCheck kvGeInterruptCheck;

// Fitting of points, lines and planes to point sets through the principal
// axes of the scatter matrix.
//
// The fits of an empty array report false and leave their outputs untouched:
// there is no centroid to pass a result through. A point with a coordinate
// that is not a number fails the flatness test.
class KvGeFit {
public:
    KvGeFit() = delete;

    // Sum divided by count: not a number for an empty array.
    static KvGePoint2d centroid2d(const KvGePoint2dArray& points) noexcept;
    static KvGePoint3d centroid3d(const KvGePoint3dArray& points) noexcept;

    // Sums of products of the deviations from the centroid, not divided by
    // the count: Sxx, Sxy, Sxy, Syy; or the nine of the 3x3 matrix, row-major.
    // All zero for an empty array.
    static void secondMoments2d(const KvGePoint2dArray& points, double sums[4]) noexcept;
    static void secondMoments3d(const KvGePoint3dArray& points, double sums[9]) noexcept;
    static NmMatrix secondMomentMatrix(const KvGePoint3dArray& points) noexcept;

    // True when the points lie in a band of width 2 tol along the fitted
    // direction; point is then the middle of the band. On false both outputs
    // are untouched.
    static bool fitLine2d(const KvGePoint2dArray& points, KvGePoint2d& point,
                          KvGeVector2d& direction, double tol) noexcept;
    // Through the centroid along the principal axis of largest spread. The
    // outputs are set whenever the axes could be found; true when every point
    // lies within tol of the line.
    static bool fitLine3d(const KvGePoint3dArray& points, KvGePoint3d& point,
                          KvGeVector3d& direction, double tol) noexcept;
    // Through the centroid, unit normal along the axis of least spread; set
    // whenever the axes could be found; true when no point is farther than tol.
    static bool fitPlane(const KvGePoint3dArray& points, KvGePoint3d& point, KvGeVector3d& normal,
                         double tol) noexcept;
    // Homogeneous points: each divided by its weight first. False, outputs
    // untouched, when the counts differ or a weight is zero.
    static bool fitPlaneWeighted(const KvGePoint3dArray& points, const KvGeDoubleArray& weights,
                                 KvGePoint3d& point, KvGeVector3d& normal, double tol) noexcept;

    // The same fits written into line and plane entities; defined together
    // with those entities.
    static bool fitLine2d(const KvGePoint2dArray& points, KvGeLine2d& line, double tol) noexcept;
    static bool fitLine3d(const KvGePoint3dArray& points, KvGeLine3d& line, double tol) noexcept;
    static bool fitPlane(const KvGePoint3dArray& points, KvGePlane& plane, double tol) noexcept;
    static bool fitPlaneWeighted(const KvGePoint3dArray& points, const KvGeDoubleArray& weights,
                                 KvGePlane& plane, double tol) noexcept;
};
