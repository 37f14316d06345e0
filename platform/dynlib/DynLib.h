#pragma once

#include <dlfcn.h>

#include <cstring>

#include "platform/dynlib/DynLibExports.h"

// Loading of optional libraries and lookup of their entries by exact name.
// Header only: the kernel uses it, and the kernel library comes after
// zt_platform on every link line.
namespace DynLib {

// Loads the library of exactly this file name, or answers null. A name
// without a slash goes through the system's library search only
// (LD_LIBRARY_PATH, the loader cache, the default folders), which does not
// look in the current folder. Nothing is ever unloaded.
inline void* load(const char* fileName) noexcept {
    // dlopen would answer the main program for these.
    if (fileName == nullptr || fileName[0] == '\0') return nullptr;
    return ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

// Address that the library's export table gives for exactly this name, or
// null: also for a null library and for a library without a table.
inline void* findEntry(void* library, const char* name) noexcept {
    if (library == nullptr || name == nullptr) return nullptr;
    const auto* entry = static_cast<const DynLibExport*>(::dlsym(library, kDynLibExportTable));
    if (entry == nullptr) return nullptr;
    for (; entry->name != nullptr; ++entry) {
        if (std::strcmp(entry->name, name) == 0) return entry->address;
    }
    return nullptr;
}

}  // namespace DynLib
