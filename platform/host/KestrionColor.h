/*
 * A plain holder of four 32-bit channels, fixed at construction. Nothing is clamped or scaled: a
 * channel given as 300 reads back as 300, so code that narrows to bytes must handle the range.
 */
#pragma once

#include <cstdint>

namespace Velmora::Kestrion::Model {

// The host's colour: four channels, kept as given.
class KestrionColor {
public:
    KestrionColor(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) noexcept
        : mR(r), mG(g), mB(b), mA(a) {}

    std::uint32_t get_R() const noexcept { return mR; }
    std::uint32_t get_G() const noexcept { return mG; }
    std::uint32_t get_B() const noexcept { return mB; }
    std::uint32_t get_A() const noexcept { return mA; }

private:
    std::uint32_t mR;
    std::uint32_t mG;
    std::uint32_t mB;
    std::uint32_t mA;
};

}  // namespace Velmora::Kestrion::Model
