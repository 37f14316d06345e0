/*
 * Formats a two-component vector with the runtime's general number format, not the fixed four
 * decimals ZTVector3d uses.
 */
#include "api/common/ZTVector2d.h"

#include "platform/runtime/NumberFormat.h"

namespace Velmora::Zentara::Managed {

Runtime::String ZTVector2d::ToString() const {
    using Runtime::String;
    return String(u"(") + Runtime::formatGeneral(x) + String(u", ") + Runtime::formatGeneral(y) +
           String(u")");
}

}  // namespace Velmora::Zentara::Managed
