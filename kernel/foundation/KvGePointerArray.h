#pragma once

#include "kernel/foundation/KvGeArray.h"

// Growable array of object pointers it does not own; new storage is left unset.
class KvGePointerArray : public KvGeArray<void*, KvGePointerArray> {
public:
    using KvGeArray::KvGeArray;

    // Index of the first element equal to value at or after start, or -1.
    int indexOf(const void* value, int start = 0) const noexcept {
        if (start < 0) start = 0;
        const int n = length();
        for (int i = start; i < n; ++i)
            if ((*this)[i] == value) return i;
        return -1;
    }

    // The index goes out only when the value is found.
    bool find(const void* value, int& index, int start = 0) const noexcept {
        const int found = indexOf(value, start);
        if (found < 0) return false;
        index = found;
        return true;
    }

    bool contains(const void* value, int start = 0) const noexcept {
        return indexOf(value, start) != -1;
    }
};
