#include "platform/engine/ZTPixelTypes.h"

namespace Velmora::Zentara::Foundation {

std::uint8_t ZTRGBA::floatChannel(float v) noexcept {
    const double scaled = static_cast<double>(v) * 255.0;
    // Written so that not-a-number fails the first test.
    if (!(scaled >= 0.0)) return 0;
    if (scaled >= 4294967296.0) return 0xFF;
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(scaled) & 0xFFu);
}

}  // namespace Velmora::Zentara::Foundation
