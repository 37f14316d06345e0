#pragma once

#include "kernel/foundation/KvGeArray.h"
#include "kernel/foundation/KvGeVector3d.h"

// Growable array of 3-D vectors; new storage holds zero vectors.
class KvGeVector3dArray : public KvGeArray<KvGeVector3d, KvGeVector3dArray> {
public:
    using KvGeArray::KvGeArray;
};
