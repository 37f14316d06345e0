#pragma once

#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"

// User data of the one-variable functions that the curve defaults build on
// their stack: a target point and a private point on the curve evaluated
// against it.
class KvGePointOnCurveSample : public KvGeHeapObject<KvGePointOnCurveSample> {
public:
    KvGePointOnCurveSample(const KvGePoint3d& point, const KvGeImpPointOnCurve3d& pointOnCurve)
        : target(point), pointOnCurve(pointOnCurve) {}

    KvGePoint3d target;
    KvGeImpPointOnCurve3d pointOnCurve;
};

// The same with a vector: a chord midpoint, the curve and a plane normal.
class KvGePointOnCurveSampleDir : public KvGeHeapObject<KvGePointOnCurveSampleDir> {
public:
    KvGePointOnCurveSampleDir(const KvGePoint3d& point, const KvGeImpPointOnCurve3d& pointOnCurve,
                              const KvGeVector3d& direction)
        : target(point), pointOnCurve(pointOnCurve), direction(direction) {}

    KvGePoint3d target;
    KvGeImpPointOnCurve3d pointOnCurve;
    KvGeVector3d direction;
};
