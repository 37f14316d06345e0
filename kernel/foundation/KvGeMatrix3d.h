#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeLinearEnt3d;
class KvGeMatrix2d;
class KvGePlanarEnt;

// 4x4 transformation, row-major, acting on columns: p' = M·p. The upper-left
// 3x3 block is the linear part, column 3 the translation, row 3 the
// projective row. The layout (sixteen doubles, nothing else) is relied on by
// the engine conversions.
class KvGeMatrix3d : public KvGeHeapObject<KvGeMatrix3d> {
public:
    constexpr KvGeMatrix3d() noexcept
        : entry{{1.0, 0.0, 0.0, 0.0},
                {0.0, 1.0, 0.0, 0.0},
                {0.0, 0.0, 1.0, 0.0},
                {0.0, 0.0, 0.0, 1.0}} {}
    constexpr KvGeMatrix3d(const KvGeMatrix3d&) noexcept = default;
    constexpr KvGeMatrix3d& operator=(const KvGeMatrix3d&) noexcept = default;

    constexpr double& operator()(unsigned row, unsigned column) noexcept {
        return entry[row][column];
    }
    constexpr double operator()(unsigned row, unsigned column) const noexcept {
        return entry[row][column];
    }

    KvGeMatrix3d& setToIdentity() noexcept;

    KvGeMatrix3d operator*(const KvGeMatrix3d& b) const noexcept;
    KvGeMatrix3d& operator*=(const KvGeMatrix3d& b) noexcept;
    // this = a·b; either operand may be this matrix.
    KvGeMatrix3d& setToProduct(const KvGeMatrix3d& a, const KvGeMatrix3d& b) noexcept;
    KvGeMatrix3d& preMultiplyBy(const KvGeMatrix3d& b) noexcept;
    KvGeMatrix3d& postMultiplyBy(const KvGeMatrix3d& b) noexcept;

    // Determinant of the linear part only.
    double det() const noexcept {
        return entry[0][0] * (entry[1][1] * entry[2][2] - entry[1][2] * entry[2][1]) -
               entry[1][0] * (entry[0][1] * entry[2][2] - entry[0][2] * entry[2][1]) +
               entry[2][0] * (entry[0][1] * entry[1][2] - entry[0][2] * entry[1][1]);
    }
    // No singularity test: a singular matrix gives non-finite entries.
    KvGeMatrix3d inverse() const noexcept;
    KvGeMatrix3d& invert() noexcept;
    KvGeMatrix3d transpose() const noexcept;
    KvGeMatrix3d& transposeIt() noexcept;

    // Columns compared as vectors; the projective row is not compared.
    bool isEqualTo(const KvGeMatrix3d& b, const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool operator==(const KvGeMatrix3d& b) const noexcept { return isEqualTo(b); }
    bool operator!=(const KvGeMatrix3d& b) const noexcept { return !isEqualTo(b); }

    bool isOrthogonal(const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool isUniScaledOrtho(const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool hasDegenerateAxes(const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    // Largest length among the three axis columns.
    double scale() const noexcept;
    double maxEntryMagnitude() const noexcept;

    void getCoordSystem(KvGePoint3d& origin, KvGeVector3d& xAxis, KvGeVector3d& yAxis,
                        KvGeVector3d& zAxis) const noexcept;
    KvGeMatrix3d& setCoordSystem(const KvGePoint3d& origin, const KvGeVector3d& xAxis,
                                 const KvGeVector3d& yAxis, const KvGeVector3d& zAxis) noexcept;
    KvGeVector3d translation() const noexcept;
    KvGeMatrix3d& setTranslation(const KvGeVector3d& t) noexcept;

    // Maps the plane n·x = d onto its image, rewriting n and d, and gives the
    // map between the two planes' own coordinates.
    void transformPlaneEquation(KvGeVector3d& normal, double& distance, KvGeMatrix2d& map) const;

    KvGeMatrix3d& setToTranslation(const KvGeVector3d& t) noexcept;
    KvGeMatrix3d& setToRotation(double angle, const KvGeVector3d& axis,
                                const KvGePoint3d& centre) noexcept;
    KvGeMatrix3d& setToScaling(double factor, const KvGePoint3d& centre) noexcept;
    KvGeMatrix3d& setToMirroring(const KvGePlanarEnt& plane);
    KvGeMatrix3d& setToMirroring(const KvGeLinearEnt3d& line);
    KvGeMatrix3d& setToMirroring(const KvGePoint3d& point) noexcept;
    KvGeMatrix3d& setToProjection(const KvGePlanarEnt& plane, const KvGeVector3d& direction);
    KvGeMatrix3d& setToPlaneToWorld(const KvGePlanarEnt& plane);
    KvGeMatrix3d& setToPlaneToWorld(const KvGeVector3d& normal);
    KvGeMatrix3d& setToWorldToPlane(const KvGePlanarEnt& plane);
    KvGeMatrix3d& setToWorldToPlane(const KvGeVector3d& normal);
    KvGeMatrix3d& setToAlignCoordSys(const KvGePoint3d& fromOrigin, const KvGeVector3d& fromXAxis,
                                     const KvGeVector3d& fromYAxis, const KvGeVector3d& fromZAxis,
                                     const KvGePoint3d& toOrigin, const KvGeVector3d& toXAxis,
                                     const KvGeVector3d& toYAxis,
                                     const KvGeVector3d& toZAxis) noexcept;

    static KvGeMatrix3d translation(const KvGeVector3d& t) noexcept;
    static KvGeMatrix3d rotation(double angle, const KvGeVector3d& axis,
                                 const KvGePoint3d& centre) noexcept;
    static KvGeMatrix3d scaling(double factor, const KvGePoint3d& centre) noexcept;
    static KvGeMatrix3d mirroring(const KvGePlanarEnt& plane);
    static KvGeMatrix3d mirroring(const KvGeLinearEnt3d& line);
    static KvGeMatrix3d mirroring(const KvGePoint3d& point) noexcept;
    static KvGeMatrix3d projection(const KvGePlanarEnt& plane, const KvGeVector3d& direction);
    static KvGeMatrix3d planeToWorld(const KvGePlanarEnt& plane);
    static KvGeMatrix3d planeToWorld(const KvGeVector3d& normal);
    static KvGeMatrix3d worldToPlane(const KvGePlanarEnt& plane);
    static KvGeMatrix3d worldToPlane(const KvGeVector3d& normal);
    static KvGeMatrix3d alignCoordSys(const KvGePoint3d& fromOrigin, const KvGeVector3d& fromXAxis,
                                      const KvGeVector3d& fromYAxis, const KvGeVector3d& fromZAxis,
                                      const KvGePoint3d& toOrigin, const KvGeVector3d& toXAxis,
                                      const KvGeVector3d& toYAxis,
                                      const KvGeVector3d& toZAxis) noexcept;

    static const KvGeMatrix3d kIdentity;

    double entry[4][4];

private:
    // For results whose sixteen entries are all written at once.
    enum class Unset { kUnset };
    explicit KvGeMatrix3d(Unset) noexcept {}
};

inline constexpr KvGeMatrix3d KvGeMatrix3d::kIdentity{};

// The layout is shared with callers that read these values as plain doubles.
static_assert(sizeof(KvGeMatrix3d) == 16 * sizeof(double));

inline KvGePoint3d& KvGePoint3d::setToProduct(const KvGeMatrix3d& m,
                                              const KvGePoint3d& p) noexcept {
    const double (&e)[4][4] = m.entry;
    double rx = e[0][0] * p.x + e[0][1] * p.y + e[0][2] * p.z + e[0][3];
    double ry = e[1][0] * p.x + e[1][1] * p.y + e[1][2] * p.z + e[1][3];
    double rz = e[2][0] * p.x + e[2][1] * p.y + e[2][2] * p.z + e[2][3];
    // Exact test: an affine matrix skips the division, a NaN entry does not.
    if (!(e[3][0] == 0.0 && e[3][1] == 0.0 && e[3][2] == 0.0 && e[3][3] == 1.0)) {
        const double w = e[3][0] * p.x + e[3][1] * p.y + e[3][2] * p.z + e[3][3];
        const double inv = 1.0 / w;
        rx *= inv;
        ry *= inv;
        rz *= inv;
    }
    return set(rx, ry, rz);
}
