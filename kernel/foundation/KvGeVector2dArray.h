#pragma once

#include "kernel/foundation/KvGeArray.h"
#include "kernel/foundation/KvGeVector2d.h"
#include "kernel/foundation/KvGeVector3dArray.h"

// Growable array of 2-D vectors; new storage holds zero vectors.
class KvGeVector2dArray : public KvGeArray<KvGeVector2d, KvGeVector2dArray> {
public:
    using KvGeArray::KvGeArray;

    // The vectors lifted into the plane z = 0; the target takes this length.
    void toVector3dArray(KvGeVector3dArray& target) const noexcept {
        target.setLogicalLength(length());
        for (int i = 0; i < target.length(); ++i)
            target[i] = KvGeVector3d((*this)[i].x, (*this)[i].y, 0.0);
    }
};
