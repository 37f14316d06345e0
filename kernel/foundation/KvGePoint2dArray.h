#pragma once

#include "kernel/foundation/KvGeArray.h"
#include "kernel/foundation/KvGePoint2d.h"

// Growable array of 2-D points; new storage holds origins.
class KvGePoint2dArray : public KvGeArray<KvGePoint2d, KvGePoint2dArray> {
public:
    using KvGeArray::KvGeArray;
};
