/*
 * Fills a point from an engine accessor and renders it as a block of labelled text. The
 * constructor copies what the accessor reports and keeps a presence flag beside classification and
 * intensity; ToString reads those flags to choose between a number and a fixed phrase. The
 * intensity goes through formatSingle, which rebuilds the number digit by digit with the current
 * culture's symbols, while the index is printed without any culture.
 */
#include "api/data/ZTPoint.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/runtime/NumberFormat.h"

namespace Velmora::Zentara::Managed {

namespace {

// The runtime's general text of a 32-bit float: seven significant digits,
// trailing zeros dropped, exponent form ("1E+07", "1E-05") when the
// decimal exponent reaches seven or falls below -5.
Runtime::String formatSingle(float value) {
    const Runtime::NumberFormat& f = Runtime::NumberFormat::current();
    // NaN and infinity have to leave here: their printf text holds no digits, so the steps below
    // would turn them into 0.
    if (std::isnan(value)) return Runtime::String(f.nanSymbol);
    if (std::isinf(value)) {
        return Runtime::String(value > 0 ? f.positiveInfinitySymbol : f.negativeInfinitySymbol);
    }
    constexpr int kPrecision = 7;
    char text[32];
    // The sign is added later, so only the magnitude is printed. 1234.5 gives 1.234500e+03, hence
    // the digits 12345 and a scale of 4, the number of digits before the separator.
    std::snprintf(text, sizeof text, "%.*e", kPrecision - 1, std::fabs(double(value)));
    // text is "d.dddddde[+-]xx"
    std::string digits;
    const char* p = text;
    // Keeping the digits alone drops the decimal point, whatever character the C locale uses for
    // it.
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') digits += *p;
    }
    int scale = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    // Zero has no sign in this text.
    const bool negative = !digits.empty() && std::signbit(value);
    if (digits.empty()) scale = 0;

    const int count = int(digits.size());
    int digPos = scale;
    // The scale after rounding decides: 1234567 has scale 7 and stays plain, 10000000 has scale 8
    // and does not; 0.0001 has scale -3 and stays plain, 0.00001 has scale -4 and does not.
    const bool scientific = digPos > kPrecision || digPos < -3;
    if (scientific) digPos = 1;
    std::u16string out;
    if (negative) out += f.negativeSign;
    int next = 0;
    if (digPos > 0) {
        // Places beyond the kept digits become zeros: 100 has the single digit 1 and a scale of 3.
        for (; next < digPos; ++next) out += next < count ? char16_t(digits[next]) : u'0';
    } else {
        out += u'0';
    }
    if (next < count || digPos < 0) {
        out += f.decimalSeparator;
        // 0.05 has a scale of -1, so one zero goes in before the 5.
        for (; digPos < 0; ++digPos) out += u'0';
        for (; next < count; ++next) out += char16_t(digits[next]);
    }
    if (scientific) {
        const int exponent = scale - 1;
        out += u'E';
        out += exponent < 0 ? f.negativeSign : f.positiveSign;
        char e[16];
        std::snprintf(e, sizeof e, "%02d", std::abs(exponent));
        for (const char* q = e; *q; ++q) out += char16_t(*q);
    }
    return Runtime::String(std::move(out));
}

Runtime::String yesNo(bool value) { return Runtime::String(value ? u"Yes" : u"No"); }

}  // namespace

ZTPoint::ZTPoint(const Data::IZTPointAccessor& orvixPoint)
    : mPosition(orvixPoint.getPosition()),
      mNormal(orvixPoint.getNormal()),
      mColor(orvixPoint.getColor()),
      mDeleted(orvixPoint.isDeleted()),
      mReadOnly(orvixPoint.isReadOnly()) {
    mHasClassification = orvixPoint.hasClassification();
    // An absent value is stored as 0, so only the flag tells it from a point whose value is 0.
    mClassification = mHasClassification ? orvixPoint.getClassification() : 0;
    mHasItensity = orvixPoint.hasIntensity();
    mIntensity = mHasItensity ? orvixPoint.getIntensity() : 0.0f;
    mNormalizedIntensity = orvixPoint.getNormalizedIntensity();
    mRegion = orvixPoint.getRegion();
}

Runtime::String ZTPoint::ToString() const {
    using Runtime::formatInteger;
    using Runtime::String;
    const String classification = mHasClassification ? formatInteger(mClassification)
                                                     : String(u"Has no classification");
    const String intensity = mHasItensity ? formatSingle(mIntensity) : String(u"Has no itensity");
    // The index is unsigned 64-bit; formatInteger takes signed values.
    const String index = String::fromUtf8(std::to_string(mIndex));
    const String lf(u"\n");
    return String(u"Point info:\n") +
           String(u"Position:            ") + mPosition.ToString() + lf +
           String(u"Normal:              ") + mNormal.ToString() + lf +
           String(u"Color:               ") + mColor.ToString() + lf +
           String(u"Deleted:             ") + yesNo(mDeleted) + lf +
           String(u"Read Only:           ") + yesNo(mReadOnly) + lf +
           String(u"Classification:      ") + classification + lf +
           String(u"Intensity:           ") + intensity + lf +
           String(u"NormalizedIntensity: ") + formatInteger(mNormalizedIntensity) + lf +
           String(u"Region:              ") + formatInteger(mRegion) + lf +
           String(u"Index                ") + index + lf;
}

}  // namespace Velmora::Zentara::Managed
