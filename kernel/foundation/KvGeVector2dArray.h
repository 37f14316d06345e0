#pragma once

#include "kernel/foundation/KvGeArray.h"
#include "kernel/foundation/KvGeVector2d.h"

// Growable array of 2-D vectors; new storage holds zero vectors.
class KvGeVector2dArray : public KvGeArray<KvGeVector2d, KvGeVector2dArray> {
public:
    using KvGeArray::KvGeArray;
};
