#pragma once

// What the tests' stand-in extension library records, and the test controls
// it exports beside the kernel's entries. Shared by the module and the tests.

namespace kvgextest {

// An external representation as the module makes it.
struct ExternalObject {
    int kind;            // 28 surface, 15 curve
    int creator;         // which create entry made it
    const void* source;  // the entity it was made from
    void* context;
};

// The last call of a filer or construction entry.
struct EntryCall {
    int entry;  // the entry's number in the module's table of such entries
    const void* filer;
    const void* handle;
    const void* version;
};

struct State {
    long curvesCreated;
    long surfacesCreated;
    long curvesDeleted;
    long surfacesDeleted;
    EntryCall lastCall;
};

// Controls, found through the kernel's lookup like any entry.
inline constexpr char kStateName[] = "kvgextest.state";
inline constexpr char kBindName[] = "kvgextest.bind";
inline constexpr char kCurveCreatorName[] = "kvgextest.curveCreator";
inline constexpr char kResetName[] = "kvgextest.reset";

using StateFn = State*();
// Points the table's entry of that name at the address (null removes it);
// a name not in the table takes a spare slot. False when none is left.
using BindFn = bool(const char* name, void* address);
// A create-curve entry whose objects carry this creator number (1 to 8).
using CurveCreatorFn = void*(int creator);
// Restores the table as loaded and clears the state.
using ResetFn = void();

// Status a filer entry answers: kFieldStatusBase + its entry number.
inline constexpr int kFieldStatusBase = 1000;
// Value a construction entry writes at the start of the storage: kMarkBase + its entry number.
inline constexpr int kMarkBase = 7000;

}  // namespace kvgextest
