/*
 * Turns identifiers into text and back through two shared helpers: parse fills sixteen bytes from
 * either text form, and format writes the 36-character form with the digit set it is given. The
 * constructors settle the bytes first and then call updateText, so the cached text matches them
 * from the start. Code that changes mBytes later must call updateText again, because getString
 * returns the cache as it stands. Failed parses are reset to all zeros by the callers, not by
 * parse.
 */
#include "platform/engine/ZTUUID.h"

#include <cstring>

namespace Velmora::Zentara::Foundation {

namespace {

constexpr std::size_t kPlainLength = 36;

int hexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHyphenAt(std::size_t i) noexcept { return i == 8 || i == 13 || i == 18 || i == 23; }

// 8-4-4-4-12 digits, optionally between braces.
bool parse(const char* text, std::size_t length, ZTUUID::Bytes& out) noexcept {
    // On failure, out may already hold the bytes read before the bad character, so a caller must
    // discard it when the answer is false.
    if (!text) return false;
    if (length == kPlainLength + 2) {
        if (text[0] != '{' || text[length - 1] != '}') return false;
        ++text;
        length -= 2;
    }
    if (length != kPlainLength) return false;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < kPlainLength; ++i) {
        if (isHyphenAt(i)) {
            if (text[i] != '-') return false;
            continue;
        }
        const int high = hexValue(text[i]);
        // Reading i + 1 stays inside the text: each run between hyphens has an even number of
        // digits, so a pair never straddles a hyphen and the last one starts at 34. "a5" gives 10
        // * 16 + 5 = 165.
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) return false;
        out[byte++] = static_cast<std::uint8_t>(high * 16 + low);
        ++i;
    }
    return true;
}

// Writes 37 characters, the closing zero included, so out must have room for them.
void format(const ZTUUID::Bytes& bytes, const char* digits, char* out) noexcept {
    std::size_t byte = 0;
    for (std::size_t i = 0; i < kPlainLength; ++i) {
        if (isHyphenAt(i)) {
            out[i] = '-';
            continue;
        }
        out[i] = digits[bytes[byte] >> 4];
        out[i + 1] = digits[bytes[byte] & 0xF];
        ++byte;
        ++i;
    }
    out[kPlainLength] = '\0';
}

}  // namespace

ZTUUID::ZTUUID() noexcept { updateText(); }

ZTUUID::ZTUUID(const Bytes& bytes) noexcept : mBytes(bytes) { updateText(); }

ZTUUID::ZTUUID(const char* text) noexcept {
    if (text && !parse(text, std::strlen(text), mBytes)) mBytes = Bytes{};
    updateText();
}

ZTUUID::~ZTUUID() = default;

ZTUUID ZTUUID::fromLegacyString(const char* text, std::uint64_t length) noexcept {
    Bytes bytes{};
    if (!parse(text, static_cast<std::size_t>(length), bytes)) bytes = Bytes{};
    return ZTUUID(bytes);
}

ZTString ZTUUID::toLegacyString() const {
    char text[kPlainLength + 3];
    text[0] = '{';
    format(mBytes, "0123456789ABCDEF", text + 1);
    // Must follow format, whose closing zero landed on this very place, index 37.
    text[kPlainLength + 1] = '}';
    text[kPlainLength + 2] = '\0';
    return ZTString(static_cast<const char*>(text));
}

void ZTUUID::updateText() noexcept { format(mBytes, "0123456789abcdef", mText); }

std::size_t ZTUUID::Hash::operator()(const ZTUUID& id) const noexcept {
    std::uint64_t half[2];
    std::memcpy(half, id.mBytes.data(), sizeof half);
    // A multiply-xorshift mix, so that any byte moves every bit.
    std::uint64_t h = half[0] ^ (half[1] * 0x9E3779B97F4A7C15u);
    // A multiplication carries only upwards, so each shift first brings high bits down to where
    // the next product can spread them.
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9u;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBu;
    return static_cast<std::size_t>(h ^ (h >> 31));
}

}  // namespace Velmora::Zentara::Foundation
