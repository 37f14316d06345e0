#pragma once

#include "platform/runtime/NumberFormat.h"

namespace zttest {

// A culture that writes "1,5" where the invariant one writes "1.5".
inline Runtime::NumberFormat commaCulture() {
    Runtime::NumberFormat format;
    format.decimalSeparator.assign(1, u',');
    return format;
}

}  // namespace zttest
