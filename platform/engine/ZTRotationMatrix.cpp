/*
 * Composes a rotation and a scale per axis into one 3x3 matrix and takes them apart again. The way
 * back has a fixed order: getScale() measures the columns and settles the sign, rotationPart()
 * divides that scale out and fills in lost directions, and toEulerAngle() reads the angles from
 * the first two clean columns. Mirroring therefore shows up in the scale and not in the angles.
 */
#include "platform/engine/ZTRotationMatrix.h"

#include <cmath>

#include "kernel/foundation/KvGeVector3d.h"

namespace Velmora::Zentara::Foundation {

namespace {

KvGeVector3d column(const ZTRotationMatrix& r, int j) noexcept {
    return {r(0, j), r(1, j), r(2, j)};
}

// The rotation left when the scale of getScale() is divided out of the columns.
void rotationPart(const ZTRotationMatrix& r, const ZTVector3T<double>& scale,
                  KvGeVector3d u[3]) noexcept {
    const double s[3] = {scale.x, scale.y, scale.z};
    bool valid[3];
    int count = 0;
    for (int j = 0; j < 3; ++j) {
        // Zero, infinite and NaN scales all fail here, so the division below gets a usable
        // divisor.
        valid[j] = std::fabs(s[j]) > 0.0 && std::isfinite(s[j]);
        u[j] = valid[j] ? column(r, j) / s[j] : KvGeVector3d();
        count += valid[j] ? 1 : 0;
    }
    if (count == 3) return;
    if (count == 0) {
        u[0] = KvGeVector3d::kXAxis;
        u[1] = KvGeVector3d::kYAxis;
        u[2] = KvGeVector3d::kZAxis;
        return;
    }
    // Complete cyclically, so that u0 x u1 = u2 whichever columns are known.
    int first = 0;
    while (!valid[first]) ++first;
    // Indices wrap around: with first = 2, next is 0 and last is 1, which keeps the order
    // right-handed.
    const int next = (first + 1) % 3;
    const int last = (first + 2) % 3;
    if (count == 1) {
        u[next] = u[first].perpendicularVector();
        u[last] = u[first].crossProduct(u[next]);
    } else {
        // Exactly one of the two is missing here. If it is column 1, then a = 2 and b = 0, and u1
        // = u2 x u0.
        const int missing = !valid[next] ? next : last;
        const int a = (missing + 1) % 3;
        const int b = (missing + 2) % 3;
        u[missing] = u[a].crossProduct(u[b]).normal();
    }
}

}  // namespace

ZTRotationMatrix::ZTRotationMatrix() noexcept
    : m{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}} {}

ZTRotationMatrix::ZTRotationMatrix(const ZTVector3T<double>& eulerAngles,
                                   const ZTVector3T<double>& scale) noexcept {
    const double cx = std::cos(eulerAngles.x), sx = std::sin(eulerAngles.x);
    const double cy = std::cos(eulerAngles.y), sy = std::sin(eulerAngles.y);
    const double cz = std::cos(eulerAngles.z), sz = std::sin(eulerAngles.z);
    const double r[3][3] = {{cy * cz, sx * sy * cz - cx * sz, cx * sy * cz + sx * sz},
                            {cy * sz, sx * sy * sz + cx * cz, cx * sy * sz - sx * cz},
                            {-sy, sx * cy, cx * cy}};
    const double s[3] = {scale.x, scale.y, scale.z};
    for (int i = 0; i < 3; ++i) {
        // Scaling by column applies the scale before the rotation, which is why getScale() can
        // find it again as column lengths.
        for (int j = 0; j < 3; ++j) m[i][j] = r[i][j] * s[j];
    }
}

ZTVector3T<double> ZTRotationMatrix::getScale() const noexcept {
    // diag(-2, 2, 2) has determinant -8 and gives (-2, -2, -2); dividing that out leaves diag(1,
    // -1, -1), a half turn about x. A zero determinant counts as positive.
    const double sign = determinant() < 0.0 ? -1.0 : 1.0;
    return {sign * column(*this, 0).length(), sign * column(*this, 1).length(),
            sign * column(*this, 2).length()};
}

ZTVector3T<double> ZTRotationMatrix::toEulerAngle() const noexcept {
    KvGeVector3d u[3];
    rotationPart(*this, getScale(), u);
    // The first column is Rz·Ry applied to x: it alone gives rz and ry.
    const double rz = std::atan2(u[0].y, u[0].x);
    // hypot() is never negative, which holds ry within [-pi/2, pi/2].
    const double ry = std::atan2(-u[0].z, std::hypot(u[0].x, u[0].y));
    // Undo Rz and Ry on the second column; what is left is Rx applied to y.
    // This stays well defined when ry is at +-pi/2 and rz is arbitrary.
    const double cz = std::cos(rz), sz = std::sin(rz);
    const double cy = std::cos(ry), sy = std::sin(ry);
    // Rx turns y into (0, cos rx, sin rx), so vy ends up as cos rx and wz as sin rx.
    const double vx = cz * u[1].x + sz * u[1].y;
    const double vy = -sz * u[1].x + cz * u[1].y;
    const double wz = sy * vx + cy * u[1].z;
    return {std::atan2(wz, vy), ry, rz};
}

ZTRotationMatrix ZTRotationMatrix::operator*(const ZTRotationMatrix& other) const noexcept {
    // A separate result, so the factors stay intact while their entries are still being read, even
    // for a matrix multiplied by itself.
    ZTRotationMatrix r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j];
        }
    }
    return r;
}

ZTRotationMatrix ZTRotationMatrix::transpose() const noexcept {
    ZTRotationMatrix r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
    }
    return r;
}

double ZTRotationMatrix::determinant() const noexcept {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

}  // namespace Velmora::Zentara::Foundation
