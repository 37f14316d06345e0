#pragma once

#include "kernel/foundation/KvGeHeapObject.h"

namespace Velmora::Zentara::Foundation {

// Sixteen values, copied as they stand.
template <class T>
class ZTMatrix4x4T : public KvGeHeapObject<ZTMatrix4x4T<T>> {
public:
    constexpr ZTMatrix4x4T() noexcept = default;

    T values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

}  // namespace Velmora::Zentara::Foundation
