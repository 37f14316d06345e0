#include "platform/engine/ZTSpatialFilter.h"

namespace Velmora::Zentara::Data {

ZTSpatialFilter::~ZTSpatialFilter() = default;

}  // namespace Velmora::Zentara::Data
