#pragma once

#include "kernel/entities/curve/KvGeCurveEvalRecord.h"
#include "kernel/foundation/KvGePointerArray.h"

class KvGeImpPointOnCurve3d;

// The evaluator cache a composite curve keeps in an evaluation record: one
// point on each component, made as the components are evaluated, and which
// of them serves the record's parameter, with the scale of that component's
// parameter. It owns the points.
class KvGeCompCrvEvalData : public KvGeEvaluatorDataCurve {
public:
    KvGeCompCrvEvalData() noexcept = default;
    KvGeCompCrvEvalData(const KvGeCompCrvEvalData&) = delete;
    KvGeCompCrvEvalData& operator=(const KvGeCompCrvEvalData&) = delete;
    // Deletes every point it made.
    ~KvGeCompCrvEvalData() override;

    // KvGeImpPointOnCurve3d pointers by component; null where none was made.
    KvGePointerArray entries;
    // The point of the last evaluation and the record parameter it is at.
    KvGeImpPointOnCurve3d* current = nullptr;
    double parameter = 0.0;
    double scale = 1.0;
};
