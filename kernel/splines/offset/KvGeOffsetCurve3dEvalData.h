#pragma once

#include "kernel/entities/curve/KvGeCurveEvalRecord.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/foundation/KvGeVector3d.h"

// The evaluator cache an offset curve keeps in an evaluation record: a point
// on the innermost base, seen through the chain's transform and the record's,
// and the offset vector d N seen the same way. What depends on the parameter
// is worked out afresh at each fill.
class KvGeOffsetCurve3dEvalData : public KvGeEvaluatorDataCurve {
public:
    KvGeOffsetCurve3dEvalData() noexcept = default;
    KvGeOffsetCurve3dEvalData(const KvGeOffsetCurve3dEvalData&) = delete;
    KvGeOffsetCurve3dEvalData& operator=(const KvGeOffsetCurve3dEvalData&) = delete;
    ~KvGeOffsetCurve3dEvalData() override = default;

    KvGeImpPointOnCurve3d onBase;
    KvGeVector3d offsetVector;
    double distance = 0.0;
    bool forward = true;
};
