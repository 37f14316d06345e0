#pragma once

#include <cstdint>

// Status written by operations that stop on a degenerate argument. It is reset
// to kCondOk on entry; other operations of the kernel add codes of their own.
enum KvGeCondition : std::int32_t {
    kCondOk = 0,
    kCondZeroThis = 1,
    kCondZeroArg1 = 2,
    kCondZeroArg2 = 3,
    kCondPerpendicularArgs = 4,
};
