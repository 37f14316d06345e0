/*
 * Turns a colour into the host's colour object and into text.
 */
#include "api/common/ZTColor.h"

#include "platform/runtime/NumberFormat.h"

namespace Velmora::Zentara::Managed {

Runtime::Ref<Kestrion::Model::KestrionColor> ZTColor::ToKestrionObject() const {
    // Each byte is widened to 32 bits without scaling, so 255 arrives as 255.
    return Runtime::makeRef<Kestrion::Model::KestrionColor>(std::uint32_t(r), std::uint32_t(g),
                                                            std::uint32_t(b), std::uint32_t(a));
}

Runtime::String ZTColor::ToString() const {
    using Runtime::formatInteger;
    using Runtime::String;
    // Channels 255, 128, 0 and 64 give "(255, 128, 0, 64)".
    return String(u"(") + formatInteger(r) + String(u", ") + formatInteger(g) + String(u", ") +
           formatInteger(b) + String(u", ") + formatInteger(a) + String(u")");
}

}  // namespace Velmora::Zentara::Managed
