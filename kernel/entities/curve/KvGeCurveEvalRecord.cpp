/*
 * Holds the single out-of-line definition of the evaluator cache's virtual destructor.
 */
#include "kernel/entities/curve/KvGeCurveEvalRecord.h"

KvGeEvaluatorDataCurve::~KvGeEvaluatorDataCurve() = default;
