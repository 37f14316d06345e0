#pragma once

#include <cstdint>

namespace Kvex {

// Status of the filer and of the extension library's field readers and
// writers. The kernel produces the values below itself; any other value comes
// from a filer or an extension entry and is passed back unchanged.
enum ErrorStatus : std::int32_t {
    kOk = 0,
    kUnhandledType = 1,
    kExtensionEntryMissing = 53,
};

}  // namespace Kvex
