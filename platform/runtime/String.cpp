/*
 * Implements nullable, immutable text and the transcoding between UTF-16 and UTF-8 that it uses. A
 * String holds a shared pointer to its units, and an empty pointer is the null string. Length,
 * indexing and view pass through requireText, which raises on null, while joining, comparing,
 * printing and toUtf8 accept it. Malformed input in either direction becomes U+FFFD instead of an
 * error, so a round trip may not restore it.
 */
#include "platform/runtime/String.h"

#include <ostream>

#include "platform/runtime/Exceptions.h"

namespace Runtime {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// U+20AC takes the three-byte branch and gives E2 82 AC. Surrogates are not checked here, so
// callers must replace them first.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void appendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        // U+1F600 leaves 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
}

const String& requireText(const String& s) {
    if (s.isNull()) throw NullReferenceException();
    return s;
}

}  // namespace

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // The length test comes before text[i + 1] is read, so a high surrogate at the very end
        // counts as lone.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            appendUtf8(out, c);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        int extra;
        char32_t c;
        // Smallest value that needs this length; anything below it is overlong. C0 80 decodes to
        // 0, below 0x80, and is rejected.
        char32_t least;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
            least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
            least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
            least = 0x10000;
        } else {
            out.push_back(static_cast<char16_t>(kReplacement));
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        for (; j <= i + extra && j < text.size(); ++j) {
            const unsigned char t = static_cast<unsigned char>(text[j]);
            // The byte that breaks the run is left for the next round: E2 41 gives U+FFFD and then
            // A.
            if ((t & 0xC0) != 0x80) break;
            c = (c << 6) | (t & 0x3F);
        }
        if (j != i + 1 + extra || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // A malformed sequence costs its lead byte and the continuations read so far.
            out.push_back(static_cast<char16_t>(kReplacement));
            i = j;
            continue;
        }
        appendUtf16(out, c);
        i = j;
    }
    return out;
}

String::String(const char16_t* text) {
    if (text) mText = std::make_shared<const std::u16string>(text);
}

// An empty view gives the empty string, not the null one.
String::String(std::u16string_view text)
    : mText(std::make_shared<const std::u16string>(text)) {}

String::String(std::u16string&& text)
    : mText(std::make_shared<const std::u16string>(std::move(text))) {}

String String::fromUtf8(std::string_view text) { return String(utf8ToUtf16(text)); }

std::size_t String::get_Length() const { return requireText(*this).mText->size(); }

char16_t String::operator[](std::size_t index) const {
    // at() raises std::out_of_range for an index at or past the end.
    return requireText(*this).mText->at(index);
}

// The view points into the shared text, so some String holding that text must outlive it.
std::u16string_view String::view() const { return *requireText(*this).mText; }

std::string String::toUtf8() const { return mText ? utf16ToUtf8(*mText) : std::string(); }

// Two null strings join to the empty string, not to null.
String operator+(const String& a, const String& b) {
    std::u16string joined;
    if (a.mText) joined += *a.mText;
    if (b.mText) joined += *b.mText;
    return String(std::move(joined));
}

bool operator==(const String& a, const String& b) noexcept {
    // Null equals only null, so null and empty differ; testing this first avoids dereferencing an
    // empty pointer.
    if (!a.mText || !b.mText) return !a.mText && !b.mText;
    return *a.mText == *b.mText;
}

std::ostream& operator<<(std::ostream& out, const String& s) {
    return s.isNull() ? out << "(null)" : out << '"' << s.toUtf8() << '"';
}

}  // namespace Runtime
