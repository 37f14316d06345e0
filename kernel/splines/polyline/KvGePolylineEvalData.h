#pragma once

#include "kernel/entities/curve/KvGeCurveEvalRecord.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"

// The evaluator cache a polyline keeps in an evaluation record: the polyline
// evaluated (the owner, or the embedded copy when the record carries a
// transform) and the knot interval of the span the last evaluation found.
class KvGePolylineEvalData : public KvGeEvaluatorDataCurve {
public:
    KvGePolylineEvalData() noexcept = default;
    ~KvGePolylineEvalData() override = default;

    const KvGeImpPolyline3d* curve = nullptr;
    KvGeImpPolyline3d copy;
    KvGeInterval lastSpan{1e-12};
};
