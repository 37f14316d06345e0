#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeTol.h"

class KvGeMatrix3d;

// Scale factors along the three axes.
class KvGeScale3d : public KvGeHeapObject<KvGeScale3d> {
public:
    constexpr KvGeScale3d() noexcept = default;
    constexpr explicit KvGeScale3d(double factor) noexcept : sx(factor), sy(factor), sz(factor) {}
    constexpr KvGeScale3d(double x, double y, double z) noexcept : sx(x), sy(y), sz(z) {}

    constexpr KvGeScale3d& set(double x, double y, double z) noexcept {
        sx = x;
        sy = y;
        sz = z;
        return *this;
    }

    constexpr KvGeScale3d operator*(const KvGeScale3d& t) const noexcept {
        return {sx * t.sx, sy * t.sy, sz * t.sz};
    }
    constexpr KvGeScale3d& operator*=(const KvGeScale3d& t) noexcept {
        return setToProduct(*this, t);
    }
    constexpr KvGeScale3d& postMultBy(const KvGeScale3d& t) noexcept {
        return setToProduct(*this, t);
    }
    constexpr KvGeScale3d& preMultBy(const KvGeScale3d& t) noexcept {
        return setToProduct(t, *this);
    }
    constexpr KvGeScale3d& setToProduct(const KvGeScale3d& s, const KvGeScale3d& t) noexcept {
        return set(s.sx * t.sx, s.sy * t.sy, s.sz * t.sz);
    }

    constexpr KvGeScale3d operator*(double f) const noexcept { return {sx * f, sy * f, sz * f}; }
    constexpr KvGeScale3d& operator*=(double f) noexcept { return setToProduct(*this, f); }
    constexpr KvGeScale3d& setToProduct(const KvGeScale3d& s, double f) noexcept {
        return set(s.sx * f, s.sy * f, s.sz * f);
    }

    // A zero factor becomes an infinity.
    constexpr KvGeScale3d inverse() const noexcept { return {1.0 / sx, 1.0 / sy, 1.0 / sz}; }
    constexpr KvGeScale3d& invert() noexcept { return set(1.0 / sx, 1.0 / sy, 1.0 / sz); }

    KvGeMatrix3d getMatrix() const noexcept;
    // Linear part becomes diag(factors); translation and projective row stay.
    void writeLinearPart(KvGeMatrix3d& m) const noexcept;

    bool isEqualTo(const KvGeScale3d& t, const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool operator==(const KvGeScale3d& t) const noexcept { return isEqualTo(t); }
    bool operator!=(const KvGeScale3d& t) const noexcept { return !isEqualTo(t); }
    bool isProportional(const KvGeTol& tol = kvGeGlobalTol) const noexcept;

    // Factors from the column lengths of m's linear part, sz negative when the
    // linear part mirrors. m is left as it is.
    KvGeScale3d& extractScale(const KvGeMatrix3d& m) noexcept;
    // The same factors, and m is divided by them so that it keeps a rotation.
    KvGeScale3d& removeScale(KvGeMatrix3d& m) noexcept;

    static const KvGeScale3d kUnit;

    double sx = 1.0;
    double sy = 1.0;
    double sz = 1.0;
};

inline constexpr KvGeScale3d KvGeScale3d::kUnit{1.0, 1.0, 1.0};

constexpr KvGeScale3d operator*(double f, const KvGeScale3d& s) noexcept {
    return {f * s.sx, f * s.sy, f * s.sz};
}
