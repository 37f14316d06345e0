/*
 * Defines the defaulted destructor out of line, in this one translation unit.
 */
#include "kernel/entities/KvGeSurfaceEvalRecord.h"

KvGeEvaluatorDataSurface::~KvGeEvaluatorDataSurface() = default;
