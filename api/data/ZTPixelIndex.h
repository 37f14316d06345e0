#pragma once

#include <cstdint>

#include "platform/engine/ZTStructuredScan.h"

namespace Velmora::Zentara::Managed {

// The address of one pixel of a structured scan; which grid axis i and j
// denote is the engine's convention.
struct ZTPixelIndex {
    ZTPixelIndex() noexcept = default;
    ZTPixelIndex(std::uint32_t _i, std::uint32_t _j) noexcept : i(_i), j(_j) {}

    // Zero-extended: no index reaches the engine as a negative value.
    Data::ZTPixelIndex ToOrVixObject() const noexcept { return Data::ZTPixelIndex(i, j); }

    std::uint32_t i = 0;
    std::uint32_t j = 0;
};

}  // namespace Velmora::Zentara::Managed
