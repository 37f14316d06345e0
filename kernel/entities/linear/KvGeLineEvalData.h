#pragma once

#include "kernel/entities/curve/KvGeCurveEvalRecord.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"

// The evaluator cache a linear entity keeps in an evaluation record: a
// private copy of the entity, already transformed by the record's transform.
class KvGeLineEvalData : public KvGeEvaluatorDataCurve {
public:
    KvGeLineEvalData() noexcept = default;
    ~KvGeLineEvalData() override = default;

    KvGeImpLinearEnt3d line;
};
