#pragma once

#include "kernel/foundation/KvGeArray.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint3dArray.h"

// Growable array of 2-D points; new storage holds origins.
class KvGePoint2dArray : public KvGeArray<KvGePoint2d, KvGePoint2dArray> {
public:
    using KvGeArray::KvGeArray;

    // The points lifted into the plane z = 0; the target takes this length.
    void toPoint3dArray(KvGePoint3dArray& target) const noexcept {
        target.setLogicalLength(length());
        for (int i = 0; i < target.length(); ++i)
            target[i] = KvGePoint3d((*this)[i].x, (*this)[i].y, 0.0);
    }
};
