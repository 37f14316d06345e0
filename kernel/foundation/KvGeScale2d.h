#pragma once

#include <type_traits>
#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGeTol.h"

class KvGeMatrix2d;

// Scale factors along the two axes of the plane.
class KvGeScale2d : public KvGeHeapObject<KvGeScale2d> {
public:
    constexpr KvGeScale2d() noexcept = default;
    constexpr explicit KvGeScale2d(double factor) noexcept : sx(factor), sy(factor) {}
    constexpr KvGeScale2d(double xFactor, double yFactor) noexcept : sx(xFactor), sy(yFactor) {}

    constexpr KvGeScale2d& set(double xFactor, double yFactor) noexcept {
        sx = xFactor;
        sy = yFactor;
        return *this;
    }

    constexpr KvGeScale2d operator*(const KvGeScale2d& t) const noexcept {
        return KvGeScale2d(sx * t.sx, sy * t.sy);
    }
    constexpr KvGeScale2d& setToProduct(const KvGeScale2d& s, const KvGeScale2d& t) noexcept {
        return set(s.sx * t.sx, s.sy * t.sy);
    }
    // Factor-wise products commute, so all three member forms agree.
    constexpr KvGeScale2d& operator*=(const KvGeScale2d& t) noexcept { return setToProduct(*this, t); }
    constexpr KvGeScale2d& postMultBy(const KvGeScale2d& t) noexcept { return setToProduct(*this, t); }
    constexpr KvGeScale2d& preMultBy(const KvGeScale2d& t) noexcept { return setToProduct(t, *this); }

    constexpr KvGeScale2d operator*(double f) const noexcept { return KvGeScale2d(sx * f, sy * f); }
    constexpr KvGeScale2d& setToProduct(const KvGeScale2d& s, double f) noexcept {
        return set(s.sx * f, s.sy * f);
    }
    constexpr KvGeScale2d& operator*=(double f) noexcept { return setToProduct(*this, f); }

    // A zero factor gives an infinity.
    constexpr KvGeScale2d inverse() const noexcept { return KvGeScale2d(1.0 / sx, 1.0 / sy); }
    constexpr KvGeScale2d& invert() noexcept { return set(1.0 / sx, 1.0 / sy); }

    KvGeMatrix2d getMatrix() const noexcept;
    // Only the linear part of m is written.
    void writeLinearPart(KvGeMatrix2d& m) const noexcept;

    bool isEqualTo(const KvGeScale2d& t, const KvGeTol& tol = kvGeGlobalTol) const noexcept;
    bool isProportional(const KvGeTol& tol = kvGeGlobalTol) const noexcept;

    // The column lengths of m's linear part, sx negative for a reflection.
    KvGeScale2d& extractScale(const KvGeMatrix2d& m) noexcept;
    // As extractScale, and leaves m with the rotation alone.
    KvGeScale2d& removeScale(KvGeMatrix2d& m) noexcept;

    static const KvGeScale2d kUnit;

    double sx = 1.0;
    double sy = 1.0;
};

inline constexpr KvGeScale2d KvGeScale2d::kUnit{1.0, 1.0};

constexpr KvGeScale2d operator*(double f, const KvGeScale2d& s) noexcept { return s * f; }

bool operator==(const KvGeScale2d& a, const KvGeScale2d& b) noexcept;
bool operator!=(const KvGeScale2d& a, const KvGeScale2d& b) noexcept;

// The layout is shared with callers that read these values as plain doubles.
static_assert(sizeof(KvGeScale2d) == 2 * sizeof(double));
static_assert(std::is_trivially_copyable_v<KvGeScale2d>);
