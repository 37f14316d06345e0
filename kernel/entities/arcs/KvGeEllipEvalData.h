#pragma once

#include "kernel/entities/curve/KvGeCurveEvalRecord.h"
#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"

// The evaluator cache an arc keeps in an evaluation record: a private copy
// of the arc under the record's transform whose axes already carry their
// radii, and the cosine and sine of the last angle evaluated through it, so
// that the derivatives at a point cost no further trigonometry.
class KvGeEllipEvalData : public KvGeEvaluatorDataCurve {
public:
    KvGeEllipEvalData() noexcept = default;
    ~KvGeEllipEvalData() override = default;

    KvGeImpEllipArc3d arc;
    double cosine = 0.0;
    double sine = 0.0;
};
