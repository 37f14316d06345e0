#pragma once

#include <cstdint>

#include "api/common/ZTBox.h"
#include "api/common/ZTColor.h"
#include "api/common/ZTVector3d.h"
#include "platform/engine/ZTBox.h"
#include "platform/engine/ZTString.h"
#include "platform/engine/ZTVectorT.h"
#include "platform/runtime/String.h"

// Text crossing between the runtime and the engine: "wide" keeps UTF-16 as
// it is, "ANSI" goes through the system's ANSI code page and loses what that
// cannot hold.
namespace Velmora::Zentara::Managed {

Runtime::String convertFromOrvixANSI(const Foundation::ZTString& text);
Runtime::String convertFromOrvixUnicode(const Foundation::ZTString& text);
Foundation::ZTString convertFromDotNetAnsi(const Runtime::String& text);
Foundation::ZTString convertFromDotNetUnicode(const Runtime::String& text);

// Within 1e-07 of each other, bound included; never for a not-a-number value.
bool areDoublesEqual(double a, double b) noexcept;

// Managed values to engine values, unchanged.
Foundation::ZTVector3T<double> vec3dFromWrapped(const ZTVector3d& v) noexcept;
Foundation::ZTBox boxFromWrapped(const ZTBox& box) noexcept;
Foundation::ZTVector4T<std::uint8_t> colorFromWrapped(const ZTColor& color) noexcept;

}  // namespace Velmora::Zentara::Managed
