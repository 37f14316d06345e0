#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTVectorT.h"

namespace Velmora::Zentara::Foundation {

// The linear part of an engine transform: a rotation after a scale along each
// axis, M = Rz(rz)·Ry(ry)·Rx(rx)·diag(sx, sy, sz), acting on column vectors.
// Euler angles are in radians: a vector turns about x first, then y, then z.
class ZTRotationMatrix : public KvGeHeapObject<ZTRotationMatrix> {
public:
    ZTRotationMatrix() noexcept;  // identity
    ZTRotationMatrix(const ZTVector3T<double>& eulerAngles,
                     const ZTVector3T<double>& scale) noexcept;

    // The column lengths, all three negated when the matrix mirrors, so that
    // what remains is a proper rotation and a uniform scale stays uniform.
    ZTVector3T<double> getScale() const noexcept;
    // (rx, ry, rz) with ry in [-pi/2, pi/2] and rx, rz in [-pi, pi], such
    // that the two-vector constructor rebuilds this matrix from them and
    // getScale(). A column of zero length leaves its direction free; it is
    // completed to a right-handed frame.
    ZTVector3T<double> toEulerAngle() const noexcept;

    double operator()(int row, int column) const noexcept { return m[row][column]; }
    double& operator()(int row, int column) noexcept { return m[row][column]; }

    ZTRotationMatrix operator*(const ZTRotationMatrix& other) const noexcept;
    // Here, as every point a scan or a filter moves goes through it.
    ZTVector3T<double> operator*(const ZTVector3T<double>& v) const noexcept {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    ZTRotationMatrix transpose() const noexcept;
    double determinant() const noexcept;

private:
    double m[3][3];
};

}  // namespace Velmora::Zentara::Foundation
