#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/String.h"

namespace Runtime {

// The symbols of the current culture that number texts use.
struct NumberFormat {
    std::u16string decimalSeparator = u".";
    std::u16string negativeSign = u"-";
    std::u16string positiveSign = u"+";
    std::u16string nanSymbol = u"NaN";
    std::u16string positiveInfinitySymbol = u"Infinity";
    std::u16string negativeInfinitySymbol = u"-Infinity";

    static NumberFormat invariant() { return NumberFormat{}; }
    // The current thread's culture; the invariant one until a guard changes it.
    static const NumberFormat& current() noexcept;
};

// Sets the current thread's number format and restores the previous one.
class CultureGuard {
public:
    explicit CultureGuard(NumberFormat format);
    ~CultureGuard();
    CultureGuard(const CultureGuard&) = delete;
    CultureGuard& operator=(const CultureGuard&) = delete;

private:
    NumberFormat mSaved;
};

// A double with at least one integer digit and exactly `decimals` decimals
// (the pattern "0.0000" for four), rounded half away from zero.
String formatFixed(double value, int decimals);
// The runtime's default text of a double: 15 significant digits, trailing
// zeros dropped, exponent form ("1E+15", "1E-05") outside 1e-4 .. 1e15.
String formatGeneral(double value);
String formatInteger(std::int64_t value);

}  // namespace Runtime
