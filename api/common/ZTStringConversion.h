#pragma once

#include "platform/engine/ZTString.h"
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

}  // namespace Velmora::Zentara::Managed
