#pragma once

#include "kernel/foundation/KvGeArray.h"
#include "kernel/foundation/KvGePoint3d.h"

class KvGeLine3d;
class KvGePlane;

// Growable array of 3-D points; new storage holds origins.
class KvGePoint3dArray : public KvGeArray<KvGePoint3d, KvGePoint3dArray> {
public:
    using KvGeArray::KvGeArray;

    // The best-fit plane of the points (KvGeFit::fitPlane); true when no
    // point is farther than tol from it.
    bool fitPlane(KvGePlane& plane, double tol) const noexcept;
    // The best-fit line of the points (KvGeFit::fitLine3d); true when every
    // point lies within tol of it.
    bool fitLine3d(KvGeLine3d& line, double tol) const noexcept;
};
