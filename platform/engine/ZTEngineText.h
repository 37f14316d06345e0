#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/ZTString.h"

namespace Velmora::Zentara::Data {

// Text helpers of the engine's own file formats: tokens of UTF-8 text in
// which spaces, controls and '%' are written as %XX, and numbers that read
// back to the same bits.
class ZTEngineText {
public:
    // One token for any text; the empty text is a lone "%".
    static std::string escape(std::string_view utf8);
    // False for a malformed escape, a zero byte or text that is not UTF-8.
    static bool unescape(std::string_view token, std::string& utf8);

    static bool isValidUtf8(std::string_view text) noexcept;
    static std::string toUtf8(const Foundation::ZTString& text);
    static Foundation::ZTString fromUtf8(std::string_view utf8);

    // Shortest text that reads back to the same double.
    static std::string formatDouble(double value);
    // The whole token must be a number.
    static bool parseDouble(std::string_view token, double& value) noexcept;
    static bool parseUnsigned(std::string_view token, std::uint64_t& value) noexcept;
    static bool parseSigned(std::string_view token, std::int64_t& value) noexcept;

    // Splits at runs of spaces and tabs.
    template <class F>
    static void forEachToken(std::string_view line, F&& f) {
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
            if (i > start) f(line.substr(start, i - start));
        }
    }
};

}  // namespace Velmora::Zentara::Data
