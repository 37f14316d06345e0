/*
 * Makes random 128-bit identifiers in the version 4 UUID layout from one generator shared by the
 * whole process. It is seeded on the first call, and a mutex guards each later draw because the
 * generator's state is not thread-safe.
 */
#include "platform/engine/ZTIdentifiers.h"

#include <chrono>
#include <mutex>
#include <random>

namespace Velmora::Zentara::Data {

Foundation::ZTUUID newIdentifier() noexcept {
    static std::mutex mutex;
    static std::mt19937_64 engine = []() noexcept {
        std::uint64_t seed =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        try {
            std::random_device entropy;
            seed ^= (std::uint64_t(entropy()) << 32) ^ entropy();
        } catch (...) {
            // The clock alone still gives distinct identifiers in practice.
        }
        return std::mt19937_64(seed);
    }();
    Foundation::ZTUUID::Bytes bytes;
    {
        std::lock_guard lock(mutex);
        const std::uint64_t high = engine();
        const std::uint64_t low = engine();
        for (int k = 0; k < 8; ++k) {
            bytes[k] = static_cast<std::uint8_t>(high >> (8 * k));
            bytes[8 + k] = static_cast<std::uint8_t>(low >> (8 * k));
        }
    }
    // The top four bits become the version, 4, so 0xAB turns into 0x4B. The next line sets the top
    // two bits to the variant, 10.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Foundation::ZTUUID(bytes);
}

}  // namespace Velmora::Zentara::Data
