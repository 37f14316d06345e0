#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3d.h"

class KvGeMatrix3d;

// Rotation of space as a unit quaternion, scalar part first.
class KvGeQuaternion : public KvGeHeapObject<KvGeQuaternion> {
public:
    constexpr KvGeQuaternion() noexcept = default;
    constexpr KvGeQuaternion(double ww, double xx, double yy, double zz) noexcept
        : w(ww), x(xx), y(yy), z(zz) {}

    // Order w, x, y, z; no range check, anything past 2 is z.
    constexpr double& operator[](unsigned i) noexcept {
        return i == 0 ? w : (i == 1 ? x : (i == 2 ? y : z));
    }
    constexpr double operator[](unsigned i) const noexcept {
        return i == 0 ? w : (i == 1 ? x : (i == 2 ? y : z));
    }

    bool isEqualTo(const KvGeQuaternion& q, const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool operator==(const KvGeQuaternion& q) const noexcept { return isEqualTo(q); }
    bool operator!=(const KvGeQuaternion& q) const noexcept { return !isEqualTo(q); }

    // Hamilton products; the result may be an operand.
    KvGeQuaternion operator*(const KvGeQuaternion& r) const noexcept;
    KvGeQuaternion& operator*=(const KvGeQuaternion& r) noexcept;
    KvGeQuaternion& postMultBy(const KvGeQuaternion& r) noexcept;
    KvGeQuaternion& preMultBy(const KvGeQuaternion& r) noexcept;
    KvGeQuaternion& setToProduct(const KvGeQuaternion& a, const KvGeQuaternion& b) noexcept;

    constexpr KvGeQuaternion operator-() const noexcept { return {-w, -x, -y, -z}; }
    constexpr KvGeQuaternion& negate() noexcept {
        w = -w;
        x = -x;
        y = -y;
        z = -z;
        return *this;
    }
    constexpr KvGeQuaternion conjugate() const noexcept { return {w, -x, -y, -z}; }
    constexpr KvGeQuaternion& conjugateIt() noexcept {
        x = -x;
        y = -y;
        z = -z;
        return *this;
    }

    KvGeQuaternion& setToRotation(double angle, const KvGeVector3d& axis) noexcept;
    // Turns from onto to; for opposite directions the hint, when usable, is the axis.
    KvGeQuaternion& setToRotationFromTo(const KvGeVector3d& from, const KvGeVector3d& to,
                                        const KvGeVector3d& hint);
    // The angle; the caller's axis picks which of the two equivalent
    // descriptions is returned, and is kept for a null rotation.
    double getAngleAxis(KvGeVector3d& axis) const noexcept;

    KvGeMatrix3d getMatrix() const noexcept;
    // Writes the 3x3 part only; translation and projective row stay.
    void writeLinearPart(KvGeMatrix3d& m) const noexcept;
    KvGeQuaternion& setFromMatrix(const KvGeMatrix3d& m) noexcept;

    static const KvGeQuaternion kIdentity;

    double w = 1.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline constexpr KvGeQuaternion KvGeQuaternion::kIdentity{1.0, 0.0, 0.0, 0.0};
