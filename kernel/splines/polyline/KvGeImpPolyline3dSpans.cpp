// The polyline's pieces, offset and intersections, through the composite
// curve of its spans.

#include <algorithm>
#include <memory>

#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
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
    // Span i joins points i and i + 1, coincident or not, so an index in spans is also the index
    // of the knot span. The parameter mappings below rely on this. The array must come in empty,
    // since a failure deletes everything in it.
    const KvGePoint3dArray& points = polyline.controlPoints();
    for (int i = 0; i + 1 < points.length(); ++i) {
        auto* span = new (KvGeImpLinearEnt3d::allocTag(), &polyline)
            KvGeImpLinearEnt3d(points[i], points[i + 1], true, true);
        if (!span || spans.append(span) < 0) {
            delete span;
            // Nothing holds these segments yet, so they are deleted outright; once a chain has
            // them, releaseSpans is the way to let them go.
            for (int k = 0; k < spans.length(); ++k)
                delete static_cast<KvGeImpLinearEnt3d*>(spans[k]);
            // Emptied so that the caller is not left with pointers to deleted segments.
            spans.setLogicalLength(0);
            return false;
        }
        polyline.setPieceType(span, KvGeEntityType::kLineSeg3d, KvGeEntityType::kLineSeg2d);
    }
    return true;
}

// Each span goes with the last of its holders.
void releaseSpans(const KvGePointerArray& spans) {
    // Call this after the chain has taken the spans. Those it holds live on with it, and those it
    // left out are freed here.
    for (int i = 0; i < spans.length(); ++i)
        static_cast<KvGeImpLinearEnt3d*>(spans[i])->deleteIfUnkept();
}

// The polyline's parameter on the chain of its spans and back, span by
// span; a span without length (left out of the chain) is where the next
// one starts.
double chainParam(const KvGeImpPolyline3d& polyline, const KvGeImpCompositeCurve3d& chain,
                  const KvGePointerArray& spans, double t) {
    // Finds the knot span of t, turns t into a fraction of it, and has the chain convert that
    // fraction on the matching curve. The chain's index can be smaller than the span's, because
    // spans without length are missing from the chain.
    const KvGeKnotVector& knots = polyline.knots();
    const int n = knots.length();
    KvGeImpInterval scratch(1e-12);
    KvGeInterval found = scratch.asHandle();
    // The clamp needs at least two knots. Callers see to that by going on only with as many knots
    // as points and at least one span.
    const int c = std::clamp(knots.findSpan(1, t, found), 0, n - 2);
    const double dk = knots[c + 1] - knots[c];
    // With knots 0, 2, 6 and t = 3 in span 1, f is (3 - 2) / 4 = 0.25. Coincident knots give 0,
    // the start of the span.
    const double f = dk > 0.0 ? (t - knots[c]) / dk : 0.0;
    KvGePointerArray kept;
    chain.getCurveList(kept);
    // The fraction counts only on the span that holds t; on a later one, reached because the spans
    // before it were left out, the place is its start.
    for (int i = c; i + 1 < n; ++i) {
        const int index = kept.indexOf(spans[i]);
        if (index >= 0) return chain.localToGlobalParam(i == c ? f : 0.0, index);
    }
    KvGeDoubleArray breakpoints;
    // No span from c onwards is in the chain, so t stands at the chain's end.
    chain.getBreakpoints(breakpoints);
    return breakpoints.last();
}

double polylineParam(const KvGeImpPolyline3d& polyline, const KvGeImpCompositeCurve3d& chain,
                     const KvGePointerArray& spans, double g) {
    // The way back goes through the curve's address: the chain's index gives the curve, and its
    // place in spans gives the knot span, which skips the spans left out. A fraction of 0.25
    // between knots 2 and 6 gives 3.
    const KvGeKnotVector& knots = polyline.knots();
    int index = 0;
    const double f = chain.globalToLocalParam(g, index);
    const int span = index >= 0 ? spans.indexOf(chain.curveAt(index)) : -1;
    // A place that belongs to none of the spans keeps its chain parameter.
    if (span < 0) return g;
    return knots[span] + f * (knots[span + 1] - knots[span]);
}

// The chain of the polyline's spans over the polyline's interval, on the
// stack of its caller; the spans go with it.
class SpanChain {
public:
    // Builds the chain in a fixed order: spans, chain, release, interval. Each early return leaves
    // ready() false, and the chain must not be used then.
    explicit SpanChain(const KvGeImpPolyline3d& polyline) : mPolyline(polyline) {
        const int n = polyline.controlPoints().length();
        if (polyline.knots().length() != n || !makeSpans(polyline, mSpans) || mSpans.isEmpty())
            return;
        mChain.setCurveList(mSpans, false);
        polyline.setPieceType(&mChain, KvGeEntityType::kCompositeCurve3d,
                              KvGeEntityType::kCompositeCurve2d);
        // The chain has its hold on the spans by now. From here on mSpans serves for comparing
        // addresses only, since a span the chain left out may be gone.
        releaseSpans(mSpans);
        if (mChain.numCurves() == 0) return;
        KvGeImpInterval range(1e-12);
        polyline.getInterval(range);
        // Comes after setCurveList, because toChain looks the spans up in the chain.
        mChain.setInterval(KvGeImpInterval(toChain(range.lowerBound()),
                                           toChain(range.upperBound()), 1e-12),
                           false);
        mReady = true;
    }
    SpanChain(const SpanChain&) = delete;
    SpanChain& operator=(const SpanChain&) = delete;

    bool ready() const { return mReady; }
    const KvGeImpCompositeCurve3d& chain() const { return mChain; }
    double toChain(double t) const { return chainParam(mPolyline, mChain, mSpans, t); }
    double toPolyline(double g) const { return polylineParam(mPolyline, mChain, mSpans, g); }

    // The chain's findings in the polyline's parameters (on side 1, and on
    // side 2 as well when the other curve is the polyline itself).
    void mapInto(const KvGeIntersectionRecord& found, bool both,
                 KvGeIntersectionRecord& record) const {
        // The record is cleared before found is read, so the two must be different objects.
        record.clear();
        record.addPointsMapped(found, [this](double u) { return toPolyline(u); },
                               [this, both](double w) { return both ? toPolyline(w) : w; });
        for (int i = 0; i < found.numOverlaps(); ++i) {
            KvGeImpInterval r1(1e-12), r2(1e-12);
            KvGePoint3d p1, p2;
            bool same = true;
            // The end points p1 and p2 pass through unchanged: chain and polyline are the same
            // curve in space and differ only in their parameters.
            found.overlap(i, r1, r2, p1, p2, same);
            const KvGeImpInterval m1(toPolyline(r1.lowerBound()), toPolyline(r1.upperBound()),
                                     1e-12);
            const KvGeImpInterval m2 =
                both ? KvGeImpInterval(toPolyline(r2.lowerBound()), toPolyline(r2.upperBound()),
                                       1e-12)
                     : r2;
            record.addOverlap(m1, m2, p1, p2, same);
        }
    }

private:
    // Held by reference, so the polyline must outlive this object.
    const KvGeImpPolyline3d& mPolyline;
    KvGePointerArray mSpans;
    KvGeImpCompositeCurve3d mChain;
    bool mReady = false;
};

}  // namespace

// Both lists are emptied first, so a failure to build the spans leaves no earlier entries in them.
bool KvGeImpPolyline3d::explode(KvGePointerArray& curves, KvGeIntArray& isNew) const {
    curves.setLogicalLength(0);
    isNew.setLogicalLength(0);
    KvGePointerArray spans;
    const int n = mControlPoints.length();
    if (mKnots.length() != n || !makeSpans(*this, spans) || spans.isEmpty()) return false;
    bool exploded = false;
    {
        // The chain lives in this inner block so that its hold on the spans has ended before the
        // loop below decides which of them to free.
        KvGeImpCompositeCurve3d chain(spans, false);
        // The pieces it makes take the polyline's dimension.
        setPieceType(&chain, KvGeEntityType::kCompositeCurve3d, KvGeEntityType::kCompositeCurve2d);
        // The interval is carried over to the chain, so only the part of the polyline within it is
        // exploded.
        const KvGeImpInterval range(chainParam(*this, chain, spans, mInterval.lowerBound()),
                                    chainParam(*this, chain, spans, mInterval.upperBound()),
                                    1e-12);
        exploded = chain.explodeRange(range, curves, isNew);
    }
    // The spans handed out are the caller's; the others go with the last
    // of their holders.
    for (int i = 0; i < spans.length(); ++i)
        if (!curves.contains(spans[i])) static_cast<KvGeImpLinearEnt3d*>(spans[i])->deleteIfUnkept();
    // The chain's own flags are overwritten: whole spans and cut pieces alike were made during
    // this call, so to the caller each one is new.
    for (int i = 0; i < isNew.length(); ++i) isNew[i] = 1;
    return exploded;
}

// Answers null for a degenerate polyline or when spans or chain cannot be made. The chain is only
// a tool here and is deleted on return, while the entity it produced goes to the caller.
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
        // There is no chain to hold the spans, so this frees them.
        releaseSpans(spans);
        return nullptr;
    }
    setPieceType(chain.get(), KvGeEntityType::kCompositeCurve3d, KvGeEntityType::kCompositeCurve2d);
    // From here the chain alone keeps the spans, and they go when it does.
    releaseSpans(spans);
    return chain->offset(distance, planeNormal, validStarts, validEnds, jointType, tol);
}

bool KvGeImpPolyline3d::intersectWith(const KvGeImpCurve3d& curve, const KvGeVector3d& planeNormal,
                                      KvGeIntersectionRecord& record, const KvGeTol& tol) const {
    // A curve met with itself would overlap everywhere, so the same object is sent to the search
    // for self-intersections.
    if (&curve == this) return selfIntersections(record, planeNormal, 0.0, tol);
    record.clear();
    const SpanChain spans(*this);
    if (!spans.ready()) return false;
    KvGeIntersectionRecord found;
    spans.chain().intersectWith(curve, planeNormal, found, tol);
    // Only side 1 is mapped; side 2 already has the other curve's own parameters.
    spans.mapInto(found, false, record);
    // The answer comes from the mapped record, and an overlap without a single point counts as
    // well.
    return record.numPoints() > 0 || record.numOverlaps() > 0;
}

bool KvGeImpPolyline3d::selfIntersections(KvGeIntersectionRecord& record,
                                          const KvGeVector3d& planeNormal, double offsetDistance,
                                          const KvGeTol& tol) const {
    // The chain serves only the curve itself; with an offset the general curve search does the
    // work.
    if (offsetDistance != 0.0)
        return KvGeImpCurve3d::selfIntersections(record, planeNormal, offsetDistance, tol);
    record.clear();
    const SpanChain spans(*this);
    if (!spans.ready()) return false;
    KvGeIntersectionRecord found;
    spans.chain().selfIntersections(found, planeNormal, 0.0, tol);
    spans.mapInto(found, true, record);
    // Overlaps are recorded too, but only points make the answer true.
    return record.numPoints() > 0;
}
