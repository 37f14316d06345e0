#pragma once

// How a public handle holds its implementation. Write the enumerators
// qualified: KvGeHandleOwnership::kOwnsImp.
enum KvGeHandleOwnership : int {
    kOwnsImp = 37,     // deletes it when destroyed or assigned
    kBorrowsImp = -37, // only refers to it
    kReleasedImp = 0,  // after the destructor
};
