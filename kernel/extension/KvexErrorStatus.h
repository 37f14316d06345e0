#pragma once

#include <cstdint>

namespace Kvex {

// Status of the filer and of the extension library's field readers and
// writers. The kernel produces the values below itself; any other value comes
// from a filer or an extension entry and is passed back unchanged.
enum ErrorStatus : std::int32_t {
    kOk = 0,
    kUnhandledType = 1,
    // A value read, or about to be written, that the entity cannot hold: a
    // negative or oversized count, a number that is not finite, a degenerate
    // axis, knots out of order. Writers refuse what readers would.
    kInvalidData = 2,
    // A nested entity whose kind the field does not take (a surface where a
    // curve belongs, a 3-D code in a 2-D record).
    kWrongEntityKind = 3,
    // Entities nested deeper than the filer follows.
    kNestingTooDeep = 4,
    // The allocation hooks refused a block the record needed.
    kOutOfMemory = 5,
    kExtensionEntryMissing = 53,
};

}  // namespace Kvex
