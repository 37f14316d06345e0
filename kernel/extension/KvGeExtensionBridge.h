#pragma once

#include <atomic>

// File name of the kernel's optional extension library.
inline constexpr char kvGeExtensionLibraryName[] = "kvgex229.dll";

// Address of the extension library's entry with exactly this decorated name,
// or null when the library or the entry is missing. The library is loaded on
// the first lookup and, while it cannot be loaded, again on every later one;
// once loaded it stays for the life of the process. The first argument is
// not used; callers pass null.
void* kvGeExtensionProcAddress(void* module, const char* decoratedName) noexcept;

// The entry of one call site, kept once found. A missing entry is looked up
// again on the next call, so a library that turns up later is still used.
// Without a lock, two threads finding the entry at once store the same
// address; release and acquire make the library's loading visible to any
// thread that calls through the kept address.
template <class Function>
class KvGeExtensionEntry {
public:
    // An alternate name, when given, is tried after the first one fails.
    constexpr explicit KvGeExtensionEntry(const char* name, const char* alternateName = nullptr) noexcept
        : mName(name), mAlternateName(alternateName) {}
    KvGeExtensionEntry(const KvGeExtensionEntry&) = delete;
    KvGeExtensionEntry& operator=(const KvGeExtensionEntry&) = delete;

    Function* find() noexcept {
        Function* entry = mEntry.load(std::memory_order_acquire);
        if (entry != nullptr) return entry;
        void* address = kvGeExtensionProcAddress(nullptr, mName);
        if (address == nullptr && mAlternateName != nullptr) {
            address = kvGeExtensionProcAddress(nullptr, mAlternateName);
        }
        entry = reinterpret_cast<Function*>(address);
        if (entry != nullptr) mEntry.store(entry, std::memory_order_release);
        return entry;
    }

private:
    const char* mName;
    const char* mAlternateName;
    std::atomic<Function*> mEntry{nullptr};
};
