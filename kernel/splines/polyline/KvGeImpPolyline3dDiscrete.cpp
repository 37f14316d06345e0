// The polylines through a discrete spline's tessellation: apart from the
// rest of the polyline, whose header may not reach the NURBS folder.
#include "kernel/splines/nurbs/KvGeImpDiscreteSpline3d.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"

KvGeImpPolyline3d::KvGeImpPolyline3d(const KvGeImpDiscreteSpline3d& spline)
    : KvGeImpPolyline3d(spline, 0, spline.numSpans() - 1) {}

KvGeImpPolyline3d::KvGeImpPolyline3d(const KvGeImpDiscreteSpline3d& spline, int firstSpan,
                                     int lastSpan)
    : KvGeImpPolyline3d() {
    spline.tessellateSpans(firstSpan, lastSpan, mControlPoints);
    writeChordKnots(mControlPoints, mKnots);
    fitIntervalToKnots();
}
