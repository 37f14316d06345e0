#pragma once

// What a loadable module exports so that DynLib::findEntry can find its
// entries: one C array of {entry name, address} pairs, ended by a pair whose
// name is null, under the C symbol `dynLibExports`. Entry names are looked up
// byte for byte, so they may be decorated names that no ELF symbol can carry.
//
// A module defines it as
//   extern "C" DYNLIB_VISIBLE const DynLibExport dynLibExports[] = {
//       {"entry name", reinterpret_cast<void*>(&function)},
//       {nullptr, nullptr},
//   };

extern "C" {

struct DynLibExport {
    const char* name;
    void* address;
};
}

// Symbol name of the table, as the loader asks for it.
inline constexpr char kDynLibExportTable[] = "dynLibExports";

// Keeps the table visible when a module is built with hidden visibility.
#define DYNLIB_VISIBLE __attribute__((visibility("default")))
