#pragma once

#include "kernel/foundation/KvGeArray.h"
#include "kernel/foundation/KvGePoint3d.h"

// Growable array of 3-D points; new storage holds origins.
class KvGePoint3dArray : public KvGeArray<KvGePoint3d, KvGePoint3dArray> {
public:
    using KvGeArray::KvGeArray;
};
