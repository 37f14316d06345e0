#pragma once

#include "platform/engine/ZTUUID.h"

namespace Velmora::Zentara::Data {

// A new random identifier (version 4), never the nil one.
Foundation::ZTUUID newIdentifier() noexcept;

}  // namespace Velmora::Zentara::Data
