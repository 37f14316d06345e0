#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTString.h"

namespace Velmora::Zentara::Foundation {

// A 128-bit identifier. Its plain text is 36 lower-case hexadecimal digits
// and hyphens ("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"); its legacy text is
// the same in upper case between braces. Both parsers take either form in
// either case; text that is neither gives the nil identifier.
class ZTUUID : public KvGeHeapObject<ZTUUID> {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    ZTUUID() noexcept;  // nil
    explicit ZTUUID(const Bytes& bytes) noexcept;
    // Text up to its zero byte; a null pointer gives nil.
    explicit ZTUUID(const char* text) noexcept;
    ZTUUID(const ZTUUID&) noexcept = default;
    ZTUUID& operator=(const ZTUUID&) noexcept = default;
    virtual ~ZTUUID();

    static ZTUUID nil() noexcept { return ZTUUID(); }
    // Exactly `length` characters of text; a null pointer gives nil.
    static ZTUUID fromLegacyString(const char* text, std::uint64_t length) noexcept;

    ZTString toLegacyString() const;
    // The plain text, owned by this identifier.
    const char* getString() const noexcept { return mText; }
    const Bytes& getBytes() const noexcept { return mBytes; }

    friend bool operator==(const ZTUUID& a, const ZTUUID& b) noexcept {
        return a.mBytes == b.mBytes;
    }
    friend bool operator!=(const ZTUUID& a, const ZTUUID& b) noexcept { return !(a == b); }

    // For hashed look-ups. Every byte counts: ids that are not random may
    // differ in a few bytes only.
    struct Hash {
        std::size_t operator()(const ZTUUID& id) const noexcept;
    };

private:
    void updateText() noexcept;

    Bytes mBytes{};
    // Kept in step with the bytes so that reading it never writes.
    char mText[37] = {};
};

}  // namespace Velmora::Zentara::Foundation
