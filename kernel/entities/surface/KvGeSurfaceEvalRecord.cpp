/*
 * Anchors the surface evaluator data's virtual destructor in one source file.
 */
#include "kernel/entities/surface/KvGeSurfaceEvalRecord.h"

KvGeEvaluatorDataSurface::~KvGeEvaluatorDataSurface() = default;
