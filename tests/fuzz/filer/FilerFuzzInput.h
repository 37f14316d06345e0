#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/foundation/KvGeLibVersion.h"

namespace kvfuzz {

// An input's first byte chooses the reader: bit 0 the dimension (set: 2-D),
// the rest, modulo the table, the stream's version. The other bytes are the
// stream, as the byte filer of the tests encodes it.
inline constexpr KvGeLibVersion kVersions[] = {
    KvGeLibVersion::kVersion0_0, KvGeLibVersion(2, 9, 0, 0), KvGeLibVersion::kVersion3_0,
    KvGeLibVersion::kVersion3_1, KvGeLibVersion::kVersion3_2, KvGeLibVersion::kVersion227,
};
inline constexpr std::size_t kVersionCount = sizeof kVersions / sizeof kVersions[0];

inline constexpr std::size_t kMaxInput = 64 * 1024;
// Blocks above this the allocation hooks refuse while fuzzing.
inline constexpr std::size_t kMaxBlock = 64u * 1024 * 1024;

inline bool is2d(std::uint8_t selector) { return (selector & 1) != 0; }
inline const KvGeLibVersion& versionOf(std::uint8_t selector) { return kVersions[(selector >> 1) % kVersionCount]; }
inline std::uint8_t selector(bool twoD, std::size_t versionIndex) {
    return static_cast<std::uint8_t>((versionIndex << 1) | (twoD ? 1 : 0));
}

}  // namespace kvfuzz

// The entry every input goes through, under libFuzzer or the corpus replay.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
