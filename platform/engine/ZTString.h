#pragma once

#include <cstdint>
#include <string>

#include "kernel/foundation/KvGeHeapObject.h"

namespace Velmora::Zentara::Foundation {

// The engine's string. It keeps its text in both of the forms callers read:
// 8-bit text in the system's ANSI code page and UTF-16. The two always have
// the same number of units; UTF-16 characters the code page cannot hold read
// as its substitute in the 8-bit form.
class ZTString : public KvGeHeapObject<ZTString> {
public:
    ZTString() = default;
    // 8-bit text up to its zero byte; a null pointer gives the empty string.
    explicit ZTString(char* text);
    explicit ZTString(const char* text);
    // UTF-16 text up to its zero unit; a null pointer gives the empty string.
    explicit ZTString(const char16_t* text);

    const char* getString() const noexcept { return mNarrow.c_str(); }
    operator const char*() const noexcept { return mNarrow.c_str(); }
    const char16_t* getWString() const noexcept { return mWide.c_str(); }
    // In characters: UTF-16 units, which equal the bytes of the 8-bit form.
    std::uint64_t getLength() const noexcept { return mWide.size(); }

private:
    std::string mNarrow;
    std::u16string mWide;
};

}  // namespace Velmora::Zentara::Foundation
