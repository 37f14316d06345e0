#include "kernel/entities/KvGeCurveEvalRecord.h"

KvGeEvaluatorDataCurve::~KvGeEvaluatorDataCurve() = default;

CurveEvalRecord::~CurveEvalRecord() {
    delete mEvaluatorData;
    delete mTransform;
}
