#include "platform/engine/ZTImage.h"

namespace Velmora::Zentara::Foundation {

// Out of line, so that the two tables of virtual operations live here.
ZTImage::~ZTImage() = default;
IZTImageFactory::~IZTImageFactory() = default;

}  // namespace Velmora::Zentara::Foundation
