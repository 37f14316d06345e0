#include "kernel/entities/KvGeSurfaceEvalRecord.h"

KvGeEvaluatorDataSurface::~KvGeEvaluatorDataSurface() = default;

SurfaceEvalRecord::~SurfaceEvalRecord() {
    delete mEvaluatorData;
    delete mTransform;
}
