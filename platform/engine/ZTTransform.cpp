/*
 * Converts, combines and inverts transforms held as a 3 by 3 matrix and a translation, mapping p
 * to R·p + t. The bottom row of a 4 by 4 matrix is not stored: it is ignored on input. The other
 * operations rely on this form, and lookAt builds a view transform in it.
 */
#include "platform/engine/ZTTransform.h"

#include "kernel/foundation/KvGeVector3d.h"

namespace Velmora::Zentara::Foundation {

void ZTTransform::fromColumnMajor(const double* values) noexcept {
    // Entry (i, j) is at 4 * j + i, so row 1 of column 2 is values[9]. Entries 3, 7, 11 and 15 are
    // not read.
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) mRotation(i, j) = values[4 * j + i];
    }
    mTranslation = {values[12], values[13], values[14]};
}

// The caller must provide room for 16 doubles.
void ZTTransform::toColumnMajor(double* values) const noexcept {
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) values[4 * j + i] = mRotation(i, j);
        values[4 * j + 3] = 0.0;
    }
    values[12] = mTranslation.x;
    values[13] = mTranslation.y;
    values[14] = mTranslation.z;
    values[15] = 1.0;
}

ZTTransform ZTTransform::fromKvGeMatrix3d(const KvGeMatrix3d& matrix) noexcept {
    ZTTransform t;
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j) t.mRotation(int(i), int(j)) = matrix(i, j);
    }
    t.mTranslation = {matrix(0, 3), matrix(1, 3), matrix(2, 3)};
    return t;
}

KvGeMatrix3d ZTTransform::toKvGeMatrix3d() const noexcept {
    KvGeMatrix3d matrix;
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j) matrix(i, j) = mRotation(int(i), int(j));
    }
    matrix(0, 3) = mTranslation.x;
    matrix(1, 3) = mTranslation.y;
    matrix(2, 3) = mTranslation.z;
    return matrix;
}

// Applies other first: R1·(R2·p + t2) + t1, so its translation is rotated before this one is
// added.
ZTTransform ZTTransform::operator*(const ZTTransform& other) const noexcept {
    const ZTVector3T<double> moved = mRotation * other.mTranslation;
    return ZTTransform(
        mRotation * other.mRotation,
        {moved.x + mTranslation.x, moved.y + mTranslation.y, moved.z + mTranslation.z});
}

ZTTransform ZTTransform::getInverse(TransformType type) const noexcept {
    // The transpose alone is the inverse only for an orthonormal matrix, which Rigid takes for
    // granted.
    ZTRotationMatrix inverse = mRotation.transpose();
    if (type != TransformType::Rigid) {
        // For R = s·Q with Q orthonormal, RᵀR = s²·I: s² is the mean squared column length.
        double squares = 0.0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) squares += mRotation(i, j) * mRotation(i, j);
        }
        // With s = 2 the squares add up to 12 and s2 is 4, so the transpose 2·Qᵀ becomes Qᵀ/2.
        const double s2 = squares / 3.0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) inverse(i, j) = inverse(i, j) / s2;
        }
    }
    const ZTVector3T<double> back = inverse * mTranslation;
    return ZTTransform(inverse, {-back.x, -back.y, -back.z});
}

ZTTransform lookAt(const ZTVector3T<double>& eye, const ZTVector3T<double>& center,
                   const ZTVector3T<double>& up) noexcept {
    const KvGeVector3d from(eye.x, eye.y, eye.z);
    KvGeVector3d forward = KvGeVector3d(center.x, center.y, center.z) - from;
    // With eye and center equal there is no direction to look in, so negative z is used.
    if (forward.isZeroLength()) forward = -KvGeVector3d::kZAxis;
    forward.normalize();
    KvGeVector3d side = forward.crossProduct(KvGeVector3d(up.x, up.y, up.z));
    // An up vector that is zero or parallel to the view leaves no cross product; any perpendicular
    // side will do.
    if (side.isZeroLength()) side = forward.perpendicularVector();
    side.normalize();
    // Recomputed from two perpendicular unit vectors, so the rows are orthonormal even when up is
    // tilted.
    const KvGeVector3d upright = side.crossProduct(forward);

    // Rows: side, up, backward; the eye then maps to R·eye + t = 0.
    ZTRotationMatrix r;
    const KvGeVector3d rows[3] = {side, upright, -forward};
    for (int i = 0; i < 3; ++i) {
        r(i, 0) = rows[i].x;
        r(i, 1) = rows[i].y;
        r(i, 2) = rows[i].z;
    }
    const ZTVector3T<double> moved = r * eye;
    return ZTTransform(r, {-moved.x, -moved.y, -moved.z});
}

}  // namespace Velmora::Zentara::Foundation
