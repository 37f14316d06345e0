/*
 * Turns a pair of axis factors into a matrix and recovers such a pair from one. Comparison and the
 * proportionality test build matrices and use the matrix's own checks, so their tolerance rules
 * are the matrix's.
 */
#include "kernel/foundation/KvGeScale2d.h"

#include "kernel/foundation/KvGeMatrix2d.h"

KvGeMatrix2d KvGeScale2d::getMatrix() const noexcept {
    KvGeMatrix2d m;
    writeLinearPart(m);
    return m;
}

void KvGeScale2d::writeLinearPart(KvGeMatrix2d& m) const noexcept {
    m.entry[0][0] = sx;
    m.entry[0][1] = 0.0;
    m.entry[1][0] = 0.0;
    m.entry[1][1] = sy;
}

bool KvGeScale2d::isEqualTo(const KvGeScale2d& t, const KvGeTol& tol) const noexcept {
    return getMatrix().isEqualTo(t.getMatrix(), tol);
}

bool operator==(const KvGeScale2d& a, const KvGeScale2d& b) noexcept {
    return a.isEqualTo(b, kvGeGlobalTol);
}

bool operator!=(const KvGeScale2d& a, const KvGeScale2d& b) noexcept {
    return !a.isEqualTo(b, kvGeGlobalTol);
}

bool KvGeScale2d::isProportional(const KvGeTol& tol) const noexcept {
    return getMatrix().isUniScaledOrthonormal(tol);
}

KvGeScale2d& KvGeScale2d::extractScale(const KvGeMatrix2d& m) noexcept {
    const double lx = KvGeVector2d(m.entry[0][0], m.entry[1][0]).length();
    const double ly = KvGeVector2d(m.entry[0][1], m.entry[1][1]).length();
    // A reflection is carried by the first factor.
    return set(m.det() < 0.0 ? -lx : lx, ly);
}

// The reflection flag is taken before m changes. Columns (-3, 0) and (0, 2) give factors -3 and 2
// and leave the identity in m. Columns are only rescaled, so any skew between them stays.
KvGeScale2d& KvGeScale2d::removeScale(KvGeMatrix2d& m) noexcept {
    const bool reflected = m.det() < 0.0;
    extractScale(m);
    auto& e = m.entry;
    const double lx = reflected ? -sx : sx;
    // A zero column has no direction to keep; it stays zero instead of 0/0.
    if (lx != 0.0) {
        e[0][0] = e[0][0] / lx;
        e[1][0] = e[1][0] / lx;
    }
    if (sy != 0.0) {
        e[0][1] = e[0][1] / sy;
        e[1][1] = e[1][1] / sy;
    }
    // The first column was divided by its positive length; flipping it matches the negative sx, so
    // m times the scale still gives the original.
    if (reflected) {
        e[0][0] = -e[0][0];
        e[1][0] = -e[1][0];
    }
    return *this;
}
