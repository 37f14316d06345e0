/*
 * Defines plain pixel values of one, three and four channels and the conversions between them.
 * Going to fewer bits or channels discards data, and a four-channel pixel made from another kind
 * gets alpha 255. The converting constructors are explicit, so a change of format has to be
 * written out by the caller. Access by index stops at the last channel instead of failing.
 */
#pragma once

#include <cstdint>
#include <type_traits>

#include "kernel/foundation/KvGeHeapObject.h"

namespace Velmora::Zentara::Foundation {

// A one-channel pixel.
template <class T>
class ZTGrayT : public KvGeHeapObject<ZTGrayT<T>> {
public:
    constexpr ZTGrayT() noexcept = default;
    constexpr explicit ZTGrayT(T v) noexcept : value(v) {}

    static constexpr std::int32_t getNumberOfChannels() noexcept { return 1; }
    // Exists for float pixels only; an 8-bit or 16-bit grey does not turn into a number by itself.
    constexpr operator float() const noexcept
        requires std::is_same_v<T, float>
    {
        return value;
    }

    T value{};
};

// Declared ahead because a constructor of ZTColor takes a reference to it.
class ZTRGBA;

// A three-channel pixel. Indices past blue read blue.
class ZTColor : public KvGeHeapObject<ZTColor> {
public:
    constexpr ZTColor() noexcept = default;
    constexpr ZTColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) noexcept
        : r(red), g(green), b(blue) {}
    constexpr explicit ZTColor(const ZTGrayT<std::uint8_t>& gray) noexcept
        : ZTColor(gray.value, gray.value, gray.value) {}
    // The high byte of a 16-bit grey.
    constexpr explicit ZTColor(const ZTGrayT<std::uint16_t>& gray) noexcept
        : ZTColor(highByte(gray.value), highByte(gray.value), highByte(gray.value)) {}
    // Alpha is dropped.
    constexpr explicit ZTColor(const ZTRGBA& rgba) noexcept;

    static constexpr std::int32_t getNumberOfChannels() noexcept { return 3; }

    // Writing has the same limit as reading: index 2 and index 3 both change blue.
    std::uint8_t& operator[](std::uint64_t i) noexcept { return i == 0 ? r : i == 1 ? g : b; }
    const std::uint8_t& operator[](std::uint64_t i) const noexcept {
        return i == 0 ? r : i == 1 ? g : b;
    }

    static constexpr std::uint8_t highByte(std::uint16_t v) noexcept {
        // 0x1234 gives 0x12. The low byte is cut off without rounding, so 0x00FF gives 0.
        return static_cast<std::uint8_t>(v >> 8);
    }

    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// A four-channel pixel. Indices past alpha read alpha.
class ZTRGBA : public KvGeHeapObject<ZTRGBA> {
public:
    constexpr ZTRGBA() noexcept = default;
    constexpr ZTRGBA(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t alpha) noexcept
        : r(red), g(green), b(blue), a(alpha) {}
    constexpr explicit ZTRGBA(const ZTGrayT<std::uint8_t>& gray) noexcept
        : ZTRGBA(gray.value, gray.value, gray.value, 255) {}
    constexpr explicit ZTRGBA(const ZTGrayT<std::uint16_t>& gray) noexcept
        : ZTRGBA(ZTColor::highByte(gray.value), ZTColor::highByte(gray.value),
                 ZTColor::highByte(gray.value), 255) {}
    // A value of 0.5 gives 127.5, cut to 127, and 1.0 gives 255. Values above 1 wrap instead of
    // clamping: 2.0 gives 510, whose low byte is 254.
    explicit ZTRGBA(const ZTGrayT<float>& gray) noexcept
        : ZTRGBA(floatChannel(gray.value), floatChannel(gray.value), floatChannel(gray.value),
                 255) {}
    constexpr explicit ZTRGBA(const ZTColor& color) noexcept
        : ZTRGBA(color.r, color.g, color.b, 255) {}

    static constexpr std::int32_t getNumberOfChannels() noexcept { return 4; }

    std::uint8_t& operator[](std::uint64_t i) noexcept {
        return i == 0 ? r : i == 1 ? g : i == 2 ? b : a;
    }
    const std::uint8_t& operator[](std::uint64_t i) const noexcept {
        return i == 0 ? r : i == 1 ? g : i == 2 ? b : a;
    }

    // v * 255 truncated to 32 bits, low byte kept; negative and not-a-number
    // values give 0 and values past the 32-bit range saturate.
    static std::uint8_t floatChannel(float v) noexcept;

    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    // A default pixel has alpha 0, unlike the converted ones.
    std::uint8_t a = 0;
};

// Defined down here because reading the channels of rgba needs the complete ZTRGBA class.
constexpr ZTColor::ZTColor(const ZTRGBA& rgba) noexcept : ZTColor(rgba.r, rgba.g, rgba.b) {}

}  // namespace Velmora::Zentara::Foundation
