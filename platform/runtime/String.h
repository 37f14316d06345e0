#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace Runtime {

// The runtime's text: immutable UTF-16, shared between copies, and nullable
// like every reference the runtime hands out. A null string is not the empty
// string.
class String {
public:
    String() noexcept = default;  // null
    String(std::nullptr_t) noexcept {}
    // A null pointer gives the null string; otherwise reads up to the first zero unit.
    String(const char16_t* text);
    String(std::u16string_view text);
    String(std::u16string&& text);

    // Decodes UTF-8; malformed sequences become U+FFFD.
    static String fromUtf8(std::string_view text);

    bool isNull() const noexcept { return !mText; }
    static bool IsNullOrEmpty(const String& s) noexcept { return !s.mText || s.mText->empty(); }

    // Member access on a null string raises the null-reference error.
    std::size_t get_Length() const;
    char16_t operator[](std::size_t index) const;
    std::u16string_view view() const;

    // Pinned text: null for the null string, zero-terminated otherwise.
    const char16_t* c_str() const noexcept { return mText ? mText->c_str() : nullptr; }

    // UTF-8 for diagnostics; lone surrogates become U+FFFD, null gives "".
    std::string toUtf8() const;

    // Concatenation treats null as empty, as the runtime's concatenation does.
    friend String operator+(const String& a, const String& b);

    friend bool operator==(const String& a, const String& b) noexcept;
    friend bool operator!=(const String& a, const String& b) noexcept { return !(a == b); }

private:
    std::shared_ptr<const std::u16string> mText;
};

std::ostream& operator<<(std::ostream& out, const String& s);

// UTF-16 and UTF-8 transcoding shared by the runtime's pieces.
std::string utf16ToUtf8(std::u16string_view text);
std::u16string utf8ToUtf16(std::string_view text);

}  // namespace Runtime
