/*
 * Builds the matrices that take view space into the cube, and inverts them. Both setters start
 * from the identity and write just the entries that differ from it, so nothing of an earlier
 * projection remains. getInverse() leaves its own matrix alone and returns a new value that leads
 * from the cube back to view space.
 */
#include "platform/engine/ZTProjection.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include "platform/engine/ZTMath.h"

namespace Velmora::Zentara::Foundation {

static_assert(std::is_trivially_copyable_v<ZTProjection> &&
                  std::is_trivially_destructible_v<ZTProjection>,
              "a projection is copied bitwise and released without destructor");

ZTProjection::ZTProjection() noexcept
    : m{{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 1.0}} {}

void ZTProjection::setOrthographic(double left, double right, double bottom, double top,
                                   double nearval, double farval) noexcept {
    *this = ZTProjection();
    m[0][0] = 2.0 / (right - left);
    m[1][1] = 2.0 / (top - bottom);
    // Negative, as the view looks along -z: near 1 and far 3 give -z - 2, so z = -1 goes to -1 and
    // z = -3 to +1.
    m[2][2] = -2.0 / (farval - nearval);
    m[0][3] = -(right + left) / (right - left);
    m[1][3] = -(top + bottom) / (top - bottom);
    m[2][3] = -(farval + nearval) / (farval - nearval);
}

void ZTProjection::setPerspective(double angle, double ratio, double fNear, double fFar) noexcept {
    const double f = 1.0 / std::tan(ZTMath::toRadians(angle));
    *this = ZTProjection();
    m[0][0] = f / ratio;
    m[1][1] = f;
    // With near 1 and far 3 this row gives -2z - 3 and w is -z: z = -1 gives -1 / 1, z = -3 gives
    // 3 / 3.
    m[2][2] = (fFar + fNear) / (fNear - fFar);
    m[2][3] = 2.0 * fFar * fNear / (fNear - fFar);
    m[3][2] = -1.0;
    m[3][3] = 0.0;
}

ZTProjection ZTProjection::getInverse() const noexcept {
    // Gauss-Jordan with partial pivoting on a copy; every row is eliminated,
    // however small its factor, since view depths make entries of very
    // different sizes.
    double a[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) a[i][j] = m[i][j];
    }
    // Starts as the identity and takes each row step that a takes; once a has become the identity,
    // this is the inverse.
    ZTProjection result;
    double(&r)[4][4] = result.m;
    for (int k = 0; k < 4; ++k) {
        int pivot = k;
        for (int i = k + 1; i < 4; ++i) {
            if (std::fabs(a[i][k]) > std::fabs(a[pivot][k])) pivot = i;
        }
        if (pivot != k) {
            for (int j = 0; j < 4; ++j) {
                std::swap(a[k][j], a[pivot][j]);
                std::swap(r[k][j], r[pivot][j]);
            }
        }
        const double p = a[k][k];
        for (int j = 0; j < 4; ++j) {
            a[k][j] = a[k][j] / p;
            r[k][j] = r[k][j] / p;
        }
        for (int i = 0; i < 4; ++i) {
            if (i == k) continue;
            // Copied first, because the loop overwrites a[i][k] at j = k while later columns still
            // need the factor.
            const double g = a[i][k];
            for (int j = 0; j < 4; ++j) {
                a[i][j] -= g * a[k][j];
                r[i][j] -= g * r[k][j];
            }
        }
    }
    return result;
}

}  // namespace Velmora::Zentara::Foundation
