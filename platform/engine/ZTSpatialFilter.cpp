/*
 * Supplies the default batch test, which calls the virtual checkPoint once per point, so a filter
 * without its own loop still works.
 */
#include "platform/engine/ZTSpatialFilter.h"

namespace Velmora::Zentara::Data {

ZTSpatialFilter::~ZTSpatialFilter() = default;

void ZTSpatialFilter::checkPoints(std::uint32_t n, const double* x, const double* y,
                                  const double* z, FilterResult* results) const {
    checkEach(n, x, y, z, results,
              [this](const Foundation::ZTVector3T<double>& p) { return checkPoint(p); });
}

}  // namespace Velmora::Zentara::Data
