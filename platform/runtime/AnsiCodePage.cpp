/*
 * Converts text between UTF-16 and one-byte Windows-1252, by a table for bytes 0x80 to 0x9F and by
 * plain value elsewhere. The string functions run the unit functions over each position, so input
 * and output have equal lengths.
 */
#include "platform/runtime/AnsiCodePage.h"

namespace Runtime {

namespace {

// Bytes 0x80 to 0x9F; everything else maps to the code point of the same value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char16_t AnsiCodePage::toUtf16(unsigned char byte) noexcept {
    return (byte >= 0x80 && byte <= 0x9F) ? kHighControls[byte - 0x80] : char16_t(byte);
}

char AnsiCodePage::fromUtf16(char16_t unit) noexcept {
    // Units 0x80 to 0x9F must go on to the table: U+0081 is found there, while U+0080 is not and
    // becomes the substitute.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    // U+20AC matches at index 0 and gives byte 0x80.
    for (unsigned i = 0; i < 32; ++i) {
        if (kHighControls[i] == unit) return static_cast<char>(0x80 + i);
    }
    return kSubstitute;
}

std::string AnsiCodePage::encode(std::u16string_view text) {
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = fromUtf16(text[i]);
    return out;
}

std::u16string AnsiCodePage::decode(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out[i] = toUtf16(static_cast<unsigned char>(bytes[i]));
    }
    return out;
}

}  // namespace Runtime
