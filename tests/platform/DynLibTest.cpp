/*
 * Checks that loading refuses a null, empty or unknown library name, and that an entry lookup
 * yields nothing for a null library, a null entry name or a symbol which plain dlsym does find.
 */
#include <gtest/gtest.h>

#include "platform/dynlib/DynLib.h"

namespace {

TEST(DynLib, NoNameLoadsNothing) {
    // dlopen itself would hand back the main program for these.
    EXPECT_EQ(DynLib::load(nullptr), nullptr);
    EXPECT_EQ(DynLib::load(""), nullptr);
    EXPECT_EQ(DynLib::load("no-such-library-anywhere.so"), nullptr);
    EXPECT_EQ(DynLib::findEntry(nullptr, "malloc"), nullptr);
}

TEST(DynLib, OnlyTheExportTableIsSearched) {
    void* libc = DynLib::load("libc.so.6");
    ASSERT_NE(libc, nullptr);
    // Plain dlsym finds malloc through this handle, so the null on the next line comes from the
    // narrower lookup of findEntry and not from a bad handle.
    EXPECT_NE(::dlsym(libc, "malloc"), nullptr);
    EXPECT_EQ(DynLib::findEntry(libc, "malloc"), nullptr);
    EXPECT_EQ(DynLib::findEntry(libc, nullptr), nullptr);
}

}  // namespace
