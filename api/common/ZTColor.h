/*
 * A plain four-byte value that carries a colour between the engine's four-component vector, the
 * host's colour object and text. The order r, g, b, a at indices 0 to 3 is shared by the
 * constructor that reads the engine vector and the conversion that writes one, so both must change
 * together.
 */
#pragma once

#include <cstdint>

#include "platform/engine/ZTVectorT.h"
#include "platform/host/KestrionColor.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/String.h"

namespace Velmora::Zentara::Managed {

// An RGBA colour; the channels cross unchanged as bytes.
struct ZTColor {
    ZTColor() noexcept = default;
    ZTColor(std::uint8_t ur, std::uint8_t ug, std::uint8_t ub, std::uint8_t ua) noexcept
        : r(ur), g(ug), b(ub), a(ua) {}
    explicit ZTColor(const Foundation::ZTVector4T<std::uint8_t>& orvixColor) noexcept
        : r(orvixColor[0]), g(orvixColor[1]), b(orvixColor[2]), a(orvixColor[3]) {}

    Foundation::ZTVector4T<std::uint8_t> ToOrVixObject() const noexcept {
        return Foundation::ZTVector4T<std::uint8_t>(r, g, b, a);
    }
    Runtime::Ref<Kestrion::Model::KestrionColor> ToKestrionObject() const;

    // "(r, g, b, a)" in decimal.
    Runtime::String ToString() const;

    // The channels start at zero, a included; a caller who wants another value there must set it.
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
};

}  // namespace Velmora::Zentara::Managed
