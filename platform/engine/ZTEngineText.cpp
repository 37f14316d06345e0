/*
 * Turns text and numbers into tokens without spaces, and back. A token from escape is read by
 * unescape, which takes only bytes that escape leaves bare and two-digit hex escapes, then checks
 * the decoded bytes as UTF-8. Numbers go through the standard charconv calls, so the locale plays
 * no part, and a parse succeeds only when it uses up the whole token. No state is kept between
 * calls.
 */
#include "platform/engine/ZTEngineText.h"

#include <charconv>

#include "platform/runtime/String.h"

namespace Velmora::Zentara::Data {

namespace {

int hexDigit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Covers tabs and line ends as well as the space. Bytes from 0x80 up stay as they are, so
// multi-byte UTF-8 characters are not escaped.
bool needsEscape(unsigned char c) noexcept { return c <= 0x20 || c == '%' || c == 0x7F; }

}  // namespace

std::string ZTEngineText::escape(std::string_view utf8) {
    // No other text gives a lone "%", because a real percent sign becomes "%25".
    if (utf8.empty()) return "%";
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (needsEscape(c)) {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

bool ZTEngineText::unescape(std::string_view token, std::string& utf8) {
    utf8.clear();
    if (token == "%") return true;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        if (c != '%') {
            if (needsEscape(c)) return false;
            utf8 += token[i];
            continue;
        }
        if (i + 2 >= token.size()) return false;
        const int high = hexDigit(token[i + 1]);
        const int low = hexDigit(token[i + 2]);
        if (high < 0 || low < 0) return false;
        const char decoded = static_cast<char>(high * 16 + low);
        if (decoded == '\0') return false;
        utf8 += decoded;
        i += 2;
    }
    // Checked only once decoded, since escapes may spell the bytes of one character: "%C3%A9" is a
    // single two-byte character. On failure utf8 may hold partial text.
    return isValidUtf8(utf8);
}

bool ZTEngineText::isValidUtf8(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        std::uint32_t code;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            code = (code << 6) | (cc & 0x3F);
        }
        // Indexed by the number of continuation bytes. A smaller code is an overlong form: C0 80
        // decodes to 0, below 0x80, and is refused.
        static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string ZTEngineText::toUtf8(const Foundation::ZTString& text) {
    return Runtime::utf16ToUtf8(text.getWString());
}

Foundation::ZTString ZTEngineText::fromUtf8(std::string_view utf8) {
    const std::u16string wide = Runtime::utf8ToUtf16(utf8);
    return Foundation::ZTString(wide.c_str());
}

std::string ZTEngineText::formatDouble(double value) {
    // The longest shortest-form double has 24 characters, as in -1.7976931348623157e+308. No
    // terminator is written, so result.ptr gives the length.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// For "12x" the answer is false although value has become 12, so value counts only on true. "inf"
// and "nan" are accepted.
bool ZTEngineText::parseDouble(std::string_view token, double& value) noexcept {
    if (token.empty()) return false;
    const char* first = token.data();
    const char* last = first + token.size();
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

// A minus sign or a number above 64 bits is refused.
bool ZTEngineText::parseUnsigned(std::string_view token, std::uint64_t& value) noexcept {
    if (token.empty()) return false;
    const char* first = token.data();
    const char* last = first + token.size();
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

bool ZTEngineText::parseSigned(std::string_view token, std::int64_t& value) noexcept {
    if (token.empty()) return false;
    const char* first = token.data();
    const char* last = first + token.size();
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last;
}

}  // namespace Velmora::Zentara::Data
