/*
 * Anchors the evaluator cache's virtual destructor in one translation unit.
 */
#include "kernel/entities/KvGeCurveEvalRecord.h"

KvGeEvaluatorDataCurve::~KvGeEvaluatorDataCurve() = default;
