// The polyline's pieces and offset, through the composite curve of its spans.

#include <algorithm>
#include <memory>

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeInterval.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/splines/polyline/KvGeImpPolyline3d.h"

namespace {

// One new segment per span, made next to the polyline; false when one
// cannot be had (those made are then deleted).
bool makeSpans(const KvGeImpPolyline3d& polyline, KvGePointerArray& spans) {
    const KvGePoint3dArray& points = polyline.controlPoints();
    for (int i = 0; i + 1 < points.length(); ++i) {
        auto* span = new (KvGeImpLinearEnt3d::allocTag(), &polyline)
            KvGeImpLinearEnt3d(points[i], points[i + 1], true, true);
        if (!span || spans.append(span) < 0) {
            delete span;
            for (int k = 0; k < spans.length(); ++k)
                delete static_cast<KvGeImpLinearEnt3d*>(spans[k]);
            spans.setLogicalLength(0);
            return false;
        }
        polyline.setPieceType(span, KvGeEntityType::kLineSeg3d, KvGeEntityType::kLineSeg2d);
    }
    return true;
}

// Each span goes with the last of its holders.
void releaseSpans(const KvGePointerArray& spans) {
    for (int i = 0; i < spans.length(); ++i)
        static_cast<KvGeImpLinearEnt3d*>(spans[i])->deleteIfUnkept();
}

}  // namespace

bool KvGeImpPolyline3d::explode(KvGePointerArray& curves, KvGeIntArray& isNew) const {
    curves.setLogicalLength(0);
    isNew.setLogicalLength(0);
    KvGePointerArray spans;
    const int n = mControlPoints.length();
    if (mKnots.length() != n || !makeSpans(*this, spans) || spans.isEmpty()) return false;
    bool exploded = false;
    {
        KvGeImpCompositeCurve3d chain(spans, false);
        // The pieces it makes take the polyline's dimension.
        setPieceType(&chain, KvGeEntityType::kCompositeCurve3d, KvGeEntityType::kCompositeCurve2d);
        KvGePointerArray kept;
        chain.getCurveList(kept);
        // The polyline's parameter on the chain, span by span; a span
        // without length is where the next one starts.
        const auto onChain = [&](double t) {
            KvGeImpInterval scratch(1e-12);
            KvGeInterval found = scratch.asHandle();
            const int c = std::clamp(mKnots.findSpan(1, t, found), 0, n - 2);
            const double dk = mKnots[c + 1] - mKnots[c];
            const double f = dk > 0.0 ? (t - mKnots[c]) / dk : 0.0;
            for (int i = c; i + 1 < n; ++i) {
                const int index = kept.indexOf(spans[i]);
                if (index >= 0) return chain.localToGlobalParam(i == c ? f : 0.0, index);
            }
            KvGeDoubleArray breakpoints;
            chain.getBreakpoints(breakpoints);
            return breakpoints.last();
        };
        const KvGeImpInterval range(onChain(mInterval.lowerBound()),
                                    onChain(mInterval.upperBound()), 1e-12);
        exploded = chain.explodeRange(range, curves, isNew);
    }
    // The spans handed out are the caller's; the others go with the last
    // of their holders.
    for (int i = 0; i < spans.length(); ++i)
        if (!curves.contains(spans[i])) static_cast<KvGeImpLinearEnt3d*>(spans[i])->deleteIfUnkept();
    for (int i = 0; i < isNew.length(); ++i) isNew[i] = 1;
    return exploded;
}

KvGeImpEntity3d* KvGeImpPolyline3d::offset(double distance, const KvGeVector3d& planeNormal,
                                           KvGeDoubleArray* validStarts,
                                           KvGeDoubleArray* validEnds, int jointType,
                                           const KvGeTol& tol) const {
    int kind = 0;
    if (isDegenerateKind(kind, tol)) return nullptr;
    KvGePointerArray spans;
    if (!makeSpans(*this, spans) || spans.isEmpty()) return nullptr;
    std::unique_ptr<KvGeImpCompositeCurve3d> chain(
        new (KvGeImpCompositeCurve3d::allocTag(), this) KvGeImpCompositeCurve3d(spans, false));
    if (!chain) {
        releaseSpans(spans);
        return nullptr;
    }
    setPieceType(chain.get(), KvGeEntityType::kCompositeCurve3d, KvGeEntityType::kCompositeCurve2d);
    releaseSpans(spans);
    return chain->offset(distance, planeNormal, validStarts, validEnds, jointType, tol);
}
