/*
 * Orders releases by four byte-sized parts and keeps the current one in a single global word.
 * KvGeLibVersion is the plain value; the switch packs it into 32 bits to store it and unpacks it
 * on each read, so callers get copies and not a reference to shared state. A
 * KvGeLibSetAlgorithmVersion object saves the global value, replaces it and puts it back on
 * destruction, so nested scopes must end in the reverse of the order they began.
 */
#pragma once

#include <atomic>
#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"

// A release of the kernel's algorithms: major.minor.corrective.internal.
class KvGeLibVersion : public KvGeHeapObject<KvGeLibVersion> {
public:
    constexpr KvGeLibVersion() noexcept : KvGeLibVersion(3, 2, 0, 0) {}
    constexpr KvGeLibVersion(std::uint8_t major, std::uint8_t minor, std::uint8_t corrective,
                             std::uint8_t internal) noexcept
        : mMajor(major), mMinor(minor), mCorrective(corrective), mInternal(internal) {}
    constexpr KvGeLibVersion(const KvGeLibVersion&) noexcept = default;

    // Copies the four version bytes; the target's reserved bytes stay.
    constexpr KvGeLibVersion& operator=(const KvGeLibVersion& other) noexcept {
        // This hand-written assignment makes the class not trivially copyable, which std::atomic
        // requires of its value type; the switch below therefore holds a packed integer.
        setMajorVersion(other.majorVersion());
        setMinorVersion(other.minorVersion());
        setCorrectiveVersion(other.correctiveVersion());
        setInternalVersion(other.internalVersion());
        return *this;
    }

    constexpr std::uint8_t majorVersion() const noexcept { return mMajor; }
    constexpr std::uint8_t minorVersion() const noexcept { return mMinor; }
    constexpr std::uint8_t correctiveVersion() const noexcept { return mCorrective; }
    constexpr std::uint8_t internalVersion() const noexcept { return mInternal; }
    constexpr void setMajorVersion(std::uint8_t v) noexcept { mMajor = v; }
    constexpr void setMinorVersion(std::uint8_t v) noexcept { mMinor = v; }
    constexpr void setCorrectiveVersion(std::uint8_t v) noexcept { mCorrective = v; }
    constexpr void setInternalVersion(std::uint8_t v) noexcept { mInternal = v; }

    friend constexpr bool operator==(const KvGeLibVersion& a, const KvGeLibVersion& b) noexcept {
        return a.mMajor == b.mMajor && a.mMinor == b.mMinor && a.mCorrective == b.mCorrective &&
               a.mInternal == b.mInternal;
    }
    friend constexpr bool operator!=(const KvGeLibVersion& a, const KvGeLibVersion& b) noexcept {
        return !(a == b);
    }
    friend constexpr bool operator<(const KvGeLibVersion& a, const KvGeLibVersion& b) noexcept {
        if (a.mMajor != b.mMajor) return a.mMajor < b.mMajor;
        if (a.mMinor != b.mMinor) return a.mMinor < b.mMinor;
        if (a.mCorrective != b.mCorrective) return a.mCorrective < b.mCorrective;
        if (a.mInternal != b.mInternal) return a.mInternal < b.mInternal;
        return false;
    }
    friend constexpr bool operator<=(const KvGeLibVersion& a, const KvGeLibVersion& b) noexcept {
        return a == b || a < b;
    }
    friend constexpr bool operator>(const KvGeLibVersion& a, const KvGeLibVersion& b) noexcept {
        return !(a <= b);
    }
    friend constexpr bool operator>=(const KvGeLibVersion& a, const KvGeLibVersion& b) noexcept {
        return !(a < b);
    }

    // The current algorithm version (a snapshot: the switch itself is atomic).
    static KvGeLibVersion current() noexcept;

    // The class is still incomplete here, so the constants are only declared; their inline
    // constexpr definitions follow the class.
    static const KvGeLibVersion kVersion0_0;
    static const KvGeLibVersion kVersion1_0;
    static const KvGeLibVersion kVersion2_0;
    static const KvGeLibVersion kVersion3_0;
    static const KvGeLibVersion kVersion3_1;
    static const KvGeLibVersion kVersion3_2;
    static const KvGeLibVersion kVersion3_3;
    static const KvGeLibVersion kVersion3_4;
    static const KvGeLibVersion kVersion3_5;
    static const KvGeLibVersion kVersion227;

private:
    std::uint8_t mMajor;
    std::uint8_t mMinor;
    std::uint8_t mCorrective;
    std::uint8_t mInternal;
    std::uint8_t mReserved[6] = {};
};

inline constexpr KvGeLibVersion KvGeLibVersion::kVersion0_0{0, 0, 0, 0};
inline constexpr KvGeLibVersion KvGeLibVersion::kVersion1_0{1, 0, 0, 0};
inline constexpr KvGeLibVersion KvGeLibVersion::kVersion2_0{2, 0, 0, 0};
inline constexpr KvGeLibVersion KvGeLibVersion::kVersion3_0{3, 0, 0, 0};
inline constexpr KvGeLibVersion KvGeLibVersion::kVersion3_1{3, 1, 0, 0};
inline constexpr KvGeLibVersion KvGeLibVersion::kVersion3_2{3, 2, 0, 0};
inline constexpr KvGeLibVersion KvGeLibVersion::kVersion3_3{3, 3, 0, 0};
inline constexpr KvGeLibVersion KvGeLibVersion::kVersion3_4{3, 4, 0, 0};
inline constexpr KvGeLibVersion KvGeLibVersion::kVersion3_5{3, 5, 0, 0};
inline constexpr KvGeLibVersion KvGeLibVersion::kVersion227{227, 0, 0, 0};

// The process-wide algorithm version: one atomic word, read and written with
// relaxed order, so that a switch on one thread is seen by all without a lock.
class KvGeAlgorithmVersionSwitch {
public:
    constexpr explicit KvGeAlgorithmVersionSwitch(const KvGeLibVersion& v) noexcept
        : mPacked(pack(v)) {}
    KvGeAlgorithmVersionSwitch(const KvGeAlgorithmVersionSwitch&) = delete;
    KvGeAlgorithmVersionSwitch& operator=(const KvGeAlgorithmVersionSwitch&) = delete;

    KvGeLibVersion get() const noexcept { return unpack(mPacked.load(std::memory_order_relaxed)); }
    void set(const KvGeLibVersion& v) noexcept { mPacked.store(pack(v), std::memory_order_relaxed); }
    // Lets the switch stand where a version is expected. Each conversion loads the word anew, so
    // code that needs one consistent version across several tests should take a copy first.
    operator KvGeLibVersion() const noexcept { return get(); }

private:
    static constexpr std::uint32_t pack(const KvGeLibVersion& v) noexcept {
        return (std::uint32_t{v.majorVersion()} << 24) | (std::uint32_t{v.minorVersion()} << 16) |
               (std::uint32_t{v.correctiveVersion()} << 8) | std::uint32_t{v.internalVersion()};
    }
    static constexpr KvGeLibVersion unpack(std::uint32_t w) noexcept {
        return KvGeLibVersion(static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
                              static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w));
    }
    std::atomic<std::uint32_t> mPacked;
};

// constinit guarantees the value is in place before any dynamic initializer runs, so static
// objects elsewhere can read it. The literal equals the default KvGeLibVersion; change both
// together.
inline constinit KvGeAlgorithmVersionSwitch kvGeAlgorithmVersion{KvGeLibVersion(3, 2, 0, 0)};

inline KvGeLibVersion KvGeLibVersion::current() noexcept { return kvGeAlgorithmVersion.get(); }

// Empty polymorphic base of the scoped algorithm-version switch.
class KvGeLibAlgorithmVersion {
public:
    virtual ~KvGeLibAlgorithmVersion() = default;
    // With copying deleted here, derived scopes cannot be copied either, so each saved version is
    // restored by one destructor.
    KvGeLibAlgorithmVersion(const KvGeLibAlgorithmVersion&) = delete;
    KvGeLibAlgorithmVersion& operator=(const KvGeLibAlgorithmVersion&) = delete;

protected:
    KvGeLibAlgorithmVersion() = default;
};

// Makes a version current for its lifetime and restores the previous one;
// nested switches restore in reverse order.
class KvGeLibSetAlgorithmVersion : public KvGeLibAlgorithmVersion {
public:
    KvGeLibSetAlgorithmVersion() noexcept : KvGeLibSetAlgorithmVersion(KvGeLibVersion::kVersion3_2) {}
    explicit KvGeLibSetAlgorithmVersion(const KvGeLibVersion& version) noexcept {
        // The old value must be read before the store overwrites it. Starting at 3.2, an outer
        // scope for 3.0 saves 3.2 and an inner one for 2.0 saves 3.0; their ends bring back 3.0,
        // then 3.2.
        mSaved = kvGeAlgorithmVersion.get();
        kvGeAlgorithmVersion.set(version);
    }
    ~KvGeLibSetAlgorithmVersion() override { kvGeAlgorithmVersion.set(mSaved); }

private:
    KvGeLibVersion mSaved;
};
