#pragma once

#include <type_traits>
#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector2d.h"

class KvGeLinearEnt2d;

// Transformation of the plane on homogeneous columns (x, y, 1): row-major,
// linear part in the upper-left 2x2 block, translation in the third column,
// last row (0, 0, 1) when affine.
class KvGeMatrix2d : public KvGeHeapObject<KvGeMatrix2d> {
public:
    constexpr KvGeMatrix2d() noexcept = default;

    constexpr double& operator()(unsigned row, unsigned column) noexcept { return entry[row][column]; }
    constexpr double operator()(unsigned row, unsigned column) const noexcept {
        return entry[row][column];
    }

    KvGeMatrix2d& setToIdentity() noexcept;

    KvGeMatrix2d& setCoordSystem(const KvGePoint2d& origin, const KvGeVector2d& e0,
                                 const KvGeVector2d& e1) noexcept;
    void getCoordSystem(KvGePoint2d& origin, KvGeVector2d& e0, KvGeVector2d& e1) const noexcept;

    KvGeVector2d translation() const noexcept { return KvGeVector2d(entry[0][2], entry[1][2]); }
    KvGeMatrix2d& setTranslation(const KvGeVector2d& v) noexcept;

    // Determinant of the linear part.
    double det() const noexcept { return entry[0][0] * entry[1][1] - entry[1][0] * entry[0][1]; }

    // All products may take this matrix as an operand.
    KvGeMatrix2d operator*(const KvGeMatrix2d& b) const noexcept;
    KvGeMatrix2d& setToProduct(const KvGeMatrix2d& a, const KvGeMatrix2d& b) noexcept;
    KvGeMatrix2d& operator*=(const KvGeMatrix2d& b) noexcept;
    KvGeMatrix2d& postMultBy(const KvGeMatrix2d& b) noexcept;
    KvGeMatrix2d& preMultBy(const KvGeMatrix2d& b) noexcept;

    // Adjugate over the full 3x3 determinant. A singular matrix is not
    // detected: its inverse holds infinities or not-a-number values.
    KvGeMatrix2d inverse() const noexcept;
    KvGeMatrix2d& invert() noexcept;
    KvGeMatrix2d transpose() const noexcept;
    KvGeMatrix2d& transposeIt() noexcept;

    KvGeMatrix2d& setToTranslation(const KvGeVector2d& v) noexcept;
    KvGeMatrix2d& setToRotation(double angle, const KvGePoint2d& center) noexcept;
    KvGeMatrix2d& setToScaling(double factor, const KvGePoint2d& center) noexcept;
    KvGeMatrix2d& setToMirroring(const KvGePoint2d& point) noexcept;
    // Defined together with the linear entities.
    KvGeMatrix2d& setToMirroring(const KvGeLinearEnt2d& line) noexcept;
    KvGeMatrix2d& setToAlignCoordSys(const KvGePoint2d& fromOrigin, const KvGeVector2d& fromE0,
                                     const KvGeVector2d& fromE1, const KvGePoint2d& toOrigin,
                                     const KvGeVector2d& toE0, const KvGeVector2d& toE1) noexcept;

    static KvGeMatrix2d translation(const KvGeVector2d& v) noexcept;
    static KvGeMatrix2d rotation(double angle, const KvGePoint2d& center) noexcept;
    static KvGeMatrix2d scaling(double factor, const KvGePoint2d& center) noexcept;
    static KvGeMatrix2d mirroring(const KvGePoint2d& point) noexcept;
    // Defined together with the linear entities.
    static KvGeMatrix2d mirroring(const KvGeLinearEnt2d& line) noexcept;
    static KvGeMatrix2d alignCoordSys(const KvGePoint2d& fromOrigin, const KvGeVector2d& fromE0,
                                      const KvGeVector2d& fromE1, const KvGePoint2d& toOrigin,
                                      const KvGeVector2d& toE0, const KvGeVector2d& toE1) noexcept;

    // Column by column on the first two rows; the last row is not compared.
    bool isEqualTo(const KvGeMatrix2d& other, const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool isSingular(const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool isOrthogonal(const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool isUniScaledOrthonormal(const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    // Rotation or reflection with a uniform scale. scale is always written,
    // angle and isMirror only on success, reflex only for a reflection.
    bool isConformal(double& scale, double& angle, bool& isMirror,
                     KvGeVector2d& reflex) const noexcept;

    static const KvGeMatrix2d kIdentity;

    double entry[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
};

inline constexpr KvGeMatrix2d KvGeMatrix2d::kIdentity{};

KvGeVector2d operator*(const KvGeMatrix2d& m, const KvGeVector2d& v) noexcept;
KvGePoint2d operator*(const KvGeMatrix2d& m, const KvGePoint2d& p) noexcept;

bool operator==(const KvGeMatrix2d& a, const KvGeMatrix2d& b) noexcept;
bool operator!=(const KvGeMatrix2d& a, const KvGeMatrix2d& b) noexcept;

// The layout is shared with callers that read these values as plain doubles.
static_assert(sizeof(KvGeMatrix2d) == 9 * sizeof(double));
static_assert(std::is_standard_layout_v<KvGeMatrix2d>);
static_assert(std::is_trivially_copyable_v<KvGeMatrix2d>);
