/*
 * Turns doubles and integers into text with the symbols of the calling thread's current number
 * format. A double is first checked for NaN and infinity, then reduced to at most 15 decimal
 * digits plus a scale, rounded on those digits and written out. Rounding therefore works on the
 * decimal digits and not on the binary value. CultureGuard swaps the thread's format for a scope,
 * and the formatters read it at each call.
 */
#include "platform/runtime/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace Runtime {

namespace {

thread_local NumberFormat tCurrent;

// A double as the runtime sees it before formatting: 15 significant decimal
// digits, value = 0.d1d2... * 10^scale.
struct Digits {
    char digit[16] = {};
    int count = 0;
    int scale = 0;
    bool negative = false;
};

constexpr int kDoublePrecision = 15;

Digits toDigits(double value) {
    Digits d;
    d.negative = std::signbit(value);
    char text[32];
    // 1234.5 prints as 1.23450000000000e+03, giving digits 12345 and scale 4, since 0.12345 * 10^4
    // is the value.
    std::snprintf(text, sizeof text, "%.*e", kDoublePrecision - 1, std::fabs(value));
    // text is "d.dddddddddddddde[+-]x..."
    const char* p = text;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && d.count < kDoublePrecision) d.digit[d.count++] = *p;
    }
    const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    d.scale = exponent + 1;
    while (d.count > 0 && d.digit[d.count - 1] == '0') --d.count;
    // No digits left means zero; clearing the sign makes -0.0 print as 0.
    if (d.count == 0) {
        d.scale = 0;
        d.negative = false;
    }
    return d;
}

// Keeps `pos` digits, rounding half away from zero on the decimal digits; a
// result of zero loses its sign.
void roundDigits(Digits& d, int pos) {
    // A negative pos matches no index, so i stays 0 and the value becomes zero.
    int i = 0;
    while (i < pos && i < d.count) ++i;
    if (i == pos && i < d.count && d.digit[i] >= '5') {
        while (i > 0 && d.digit[i - 1] == '9') --i;
        if (i > 0) {
            ++d.digit[i - 1];
        } else {
            // The kept digits were all 9, or none were kept, so the carry makes a new leading 1:
            // 9.9996 to three decimals has digits 99996 and scale 1, and becomes digit 1 with
            // scale 2, or 10.000.
            ++d.scale;
            d.digit[0] = '1';
            i = 1;
        }
    } else {
        while (i > 0 && d.digit[i - 1] == '0') --i;
    }
    if (i == 0) {
        d.scale = 0;
        d.negative = false;
    }
    d.count = i;
}

char16_t digitAt(const Digits& d, int index) {
    return (index >= 0 && index < d.count) ? char16_t(d.digit[index]) : u'0';
}

bool special(double value, std::u16string& out) {
    const NumberFormat& f = NumberFormat::current();
    if (std::isnan(value)) {
        out = f.nanSymbol;
    } else if (std::isinf(value)) {
        out = value > 0 ? f.positiveInfinitySymbol : f.negativeInfinitySymbol;
    } else {
        return false;
    }
    return true;
}

}  // namespace

const NumberFormat& NumberFormat::current() noexcept { return tCurrent; }

// Guards must end in reverse order and on the thread that made them, because the destructor writes
// its saved format into that thread's tCurrent.
CultureGuard::CultureGuard(NumberFormat format) : mSaved(std::move(tCurrent)) {
    tCurrent = std::move(format);
}

CultureGuard::~CultureGuard() { tCurrent = std::move(mSaved); }

String formatFixed(double value, int decimals) {
    std::u16string out;
    if (special(value, out)) return String(std::move(out));
    decimals = std::clamp(decimals, 0, 99);
    const NumberFormat& f = NumberFormat::current();
    Digits d = toDigits(value);
    // d.scale counts the digits before the point, so 0.00005 with four decimals has scale -4 and
    // pos 0; its 5 rounds up to 0.0001.
    roundDigits(d, d.scale + decimals);
    if (d.negative) out += f.negativeSign;
    if (d.scale > 0) {
        for (int k = 0; k < d.scale; ++k) out += digitAt(d, k);
    } else {
        out += u'0';
    }
    if (decimals > 0) {
        out += f.decimalSeparator;
        for (int k = 0; k < decimals; ++k) out += digitAt(d, d.scale + k);
    }
    return String(std::move(out));
}

String formatGeneral(double value) {
    std::u16string out;
    if (special(value, out)) return String(std::move(out));
    const NumberFormat& f = NumberFormat::current();
    Digits d = toDigits(value);
    roundDigits(d, kDoublePrecision);
    int digPos = d.scale;
    // 1e14 has scale 15 and is written in full, 1e15 has 16 and becomes 1E+15; 0.0001 has -3 and
    // stays plain, 0.00001 has -4 and becomes 1E-05.
    const bool scientific = digPos > kDoublePrecision || digPos < -3;
    if (scientific) digPos = 1;
    if (d.negative) out += f.negativeSign;
    int next = 0;
    if (digPos > 0) {
        for (; next < digPos; ++next) out += digitAt(d, next);
    } else {
        out += u'0';
    }
    if (next < d.count || digPos < 0) {
        out += f.decimalSeparator;
        // A negative scale means zeros between the separator and the first digit: three for
        // 0.0001.
        for (; digPos < 0; ++digPos) out += u'0';
        for (; next < d.count; ++next) out += char16_t(d.digit[next]);
    }
    if (scientific) {
        int exponent = d.scale - 1;
        out += u'E';
        out += exponent < 0 ? f.negativeSign : f.positiveSign;
        exponent = std::abs(exponent);
        char text[16];
        std::snprintf(text, sizeof text, "%02d", exponent);
        for (const char* p = text; *p; ++p) out += char16_t(*p);
    }
    return String(std::move(out));
}

String formatInteger(std::int64_t value) {
    std::u16string out;
    if (value < 0) out += NumberFormat::current().negativeSign;
    // Magnitude in unsigned arithmetic, so the most negative value needs no special case.
    std::uint64_t magnitude =
        value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : std::uint64_t(value);
    char text[24];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(magnitude));
    for (const char* p = text; *p; ++p) out += char16_t(*p);
    return String(std::move(out));
}

}  // namespace Runtime
