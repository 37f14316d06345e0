/*
 * Converts three axis factors to a matrix and splits them off one again. extractScale runs
 * removeScale on a copy, so both follow the same sign rule.
 */
#include "kernel/foundation/KvGeScale3d.h"

#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGeVector3d.h"

KvGeMatrix3d KvGeScale3d::getMatrix() const noexcept {
    KvGeMatrix3d m;
    // Only the diagonal is written; the other entries are whatever the default constructor of the
    // matrix sets.
    m.entry[0][0] = sx;
    m.entry[1][1] = sy;
    m.entry[2][2] = sz;
    return m;
}

void KvGeScale3d::writeLinearPart(KvGeMatrix3d& m) const noexcept {
    const double factors[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m.entry[i][j] = i == j ? factors[i] : 0.0;
    }
}

bool KvGeScale3d::isEqualTo(const KvGeScale3d& t, const KvGeTol& tol) const noexcept {
    return getMatrix().isEqualTo(t.getMatrix(), tol);
}

bool KvGeScale3d::isProportional(const KvGeTol& tol) const noexcept {
    return getMatrix().isUniScaledOrtho(tol);
}

KvGeScale3d& KvGeScale3d::extractScale(const KvGeMatrix3d& m) noexcept {
    KvGeMatrix3d copy(m);
    return removeScale(copy);
}

KvGeScale3d& KvGeScale3d::removeScale(KvGeMatrix3d& m) noexcept {
    double (&e)[4][4] = m.entry;
    // Read before the columns are divided. A mirror is moved to the third axis whichever axis
    // caused it: diag(-2, 3, 4) gives factors 2, 3, -4 and leaves diag(-1, 1, -1), a half turn
    // about y.
    const bool mirrors = m.det() < 0.0;
    double factors[3];
    for (int j = 0; j < 3; ++j) {
        factors[j] = KvGeVector3d(e[0][j], e[1][j], e[2][j]).length();
        for (int i = 0; i < 3; ++i) e[i][j] /= factors[j];
    }
    if (mirrors) {
        factors[2] = -factors[2];
        for (int i = 0; i < 3; ++i) e[i][2] = -e[i][2];
    }
    return set(factors[0], factors[1], factors[2]);
}
