/*
 * Applies 2-D matrices to points, and rotates or scales points about a centre by working on the
 * offset from that centre and adding it back.
 */
#include "kernel/foundation/KvGePoint2d.h"

#include "kernel/foundation/KvGeMatrix2d.h"

KvGePoint2d& KvGePoint2d::setToProduct(const KvGeMatrix2d& m, const KvGePoint2d& p) noexcept {
    const auto& e = m.entry;
    // The coordinates are read before set() writes, so p may be this point.
    const double px = p.x;
    const double py = p.y;
    double rx = e[0][0] * px + e[0][1] * py + e[0][2];
    double ry = e[1][0] * px + e[1][1] * py + e[1][2];
    // Exact comparison: a not-a-number entry makes the row projective.
    if (!(e[2][0] == 0.0 && e[2][1] == 0.0 && e[2][2] == 1.0)) {
        // With a last row of (0, 0, 2) and an otherwise identity matrix, (4, 6) becomes (2, 3).
        const double w = e[2][0] * px + e[2][1] * py + e[2][2];
        rx = rx / w;
        ry = ry / w;
    }
    return set(rx, ry);
}

KvGePoint2d& KvGePoint2d::transformBy(const KvGeMatrix2d& m) noexcept { return setToProduct(m, *this); }

KvGePoint2d operator*(const KvGeMatrix2d& m, const KvGePoint2d& p) noexcept {
    return KvGePoint2d().setToProduct(m, p);
}

KvGePoint2d& KvGePoint2d::rotateBy(double angle, const KvGePoint2d& center) noexcept {
    KvGeVector2d offset = *this - center;
    offset.rotateBy(angle);
    return setToSum(center, offset);
}

KvGePoint2d& KvGePoint2d::scaleBy(double factor, const KvGePoint2d& center) noexcept {
    // The centre itself has a zero offset and stays fixed.
    return setToSum(center, factor * (*this - center));
}
