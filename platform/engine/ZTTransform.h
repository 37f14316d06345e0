#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "platform/engine/ZTFoundationEnums.h"
#include "platform/engine/ZTRotationMatrix.h"
#include "platform/engine/ZTVectorT.h"

namespace Velmora::Zentara::Foundation {

// An affine transform p -> R·p + t, R the rotation-and-scale part.
class ZTTransform : public KvGeHeapObject<ZTTransform> {
public:
    ZTTransform() noexcept = default;  // identity
    ZTTransform(const ZTRotationMatrix& rotation, const ZTVector3T<double>& translation) noexcept
        : mRotation(rotation), mTranslation(translation) {}

    const ZTVector3T<double>& getTranslation() const noexcept { return mTranslation; }
    const ZTRotationMatrix& getRotation() const noexcept { return mRotation; }

    // Sixteen values column by column, translation in 12 to 14. The
    // projective row (3, 7, 11, 15) is not read, and is written as 0, 0, 0, 1.
    void fromColumnMajor(const double* values) noexcept;
    void toColumnMajor(double* values) const noexcept;

    // The kernel's matrix is row-major with the translation in column 3; its
    // projective row is dropped.
    static ZTTransform fromKvGeMatrix3d(const KvGeMatrix3d& matrix) noexcept;
    KvGeMatrix3d toKvGeMatrix3d() const noexcept;

    // this·other: other acts first.
    ZTTransform operator*(const ZTTransform& other) const noexcept;
    ZTVector3T<double> operator*(const ZTVector3T<double>& point) const noexcept {
        const ZTVector3T<double> p = mRotation * point;
        return {p.x + mTranslation.x, p.y + mTranslation.y, p.z + mTranslation.z};
    }

    // Rigid: R is taken as orthonormal and inverted by its transpose.
    // RigidWithUniformScale (and any other value): R is taken as s times an
    // orthonormal matrix and inverted by its transpose over s². A zero scale
    // gives non-finite entries.
    ZTTransform getInverse(TransformType type) const noexcept;

private:
    ZTRotationMatrix mRotation;
    ZTVector3T<double> mTranslation;
};

// The viewing transform of a camera at `eye` looking at `center`: the eye goes
// to the origin, the line of sight to -z and `up`, made perpendicular to it,
// to +y. An up vector along the line of sight is replaced by some
// perpendicular; an eye on the centre looks along -z.
ZTTransform lookAt(const ZTVector3T<double>& eye, const ZTVector3T<double>& center,
                   const ZTVector3T<double>& up) noexcept;

}  // namespace Velmora::Zentara::Foundation
