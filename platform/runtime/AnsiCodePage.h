#pragma once

#include <string>
#include <string_view>

namespace Runtime {

// The system's ANSI code page, Windows-1252: one byte per character.
class AnsiCodePage {
public:
    static constexpr unsigned kCodePage = 1252;
    // Stands for every UTF-16 unit the code page cannot hold.
    static constexpr char kSubstitute = '?';

    // One byte per UTF-16 unit, so lengths agree on both sides; unmappable
    // units (surrogates included) become the substitute.
    static std::string encode(std::u16string_view text);
    // Every byte has a character; the five bytes the code page leaves
    // undefined map to the C1 controls of the same value and back.
    static std::u16string decode(std::string_view bytes);

    static char16_t toUtf16(unsigned char byte) noexcept;
    // The byte for a character, or the substitute when there is none.
    static char fromUtf16(char16_t unit) noexcept;
};

}  // namespace Runtime
