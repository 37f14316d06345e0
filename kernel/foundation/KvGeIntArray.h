#pragma once

#include "kernel/foundation/KvGeArray.h"

// Growable array of 32-bit integers; new storage is left unset.
class KvGeIntArray : public KvGeArray<int, KvGeIntArray> {
public:
    using KvGeArray::KvGeArray;
};
