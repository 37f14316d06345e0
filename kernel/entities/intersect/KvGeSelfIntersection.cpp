// Self-intersection of one curve: a recursion over pairs of spans of one
// span tree, on the span preparation and recording of the two-curve engine.
#include "kernel/entities/intersect/KvGeSelfIntersection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "kernel/entities/bounds/KvGeDirectionCone.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/intersect/KvGeIntersectionEngine.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeTol.h"

namespace {

using Spans = KvGeSpanSearch;
constexpr double kNarrowCone = Spans::kNarrowCone;
constexpr double kVeryNarrowCone = Spans::kVeryNarrowCone;
constexpr int kEndGameDepth = Spans::kEndGameDepth;
// A piece whose tangent turns by less than this cannot loop onto itself.
constexpr double kNoLoopCone = 1.0;
// How near the range's ends a candidate made by the seam lies.
constexpr double kSeamParameter = 1e-7;
// A range is one period when its length differs from the period by a few
// units in the last place of its bounds: the bounds' own rounding.
constexpr double kPeriodUlps = 4.0 * DBL_EPSILON;

double widthOf(const KvGeSampleSpan& s) noexcept { return Spans::upperOf(s) - Spans::lowerOf(s); }

class SelfSearch {
public:
    SelfSearch(KvGeSpanSearch& spans, KvGeImpPointOnCurve3d& e1, double tau, double pointTol,
               KvGeDoubleArray& us, KvGeDoubleArray& ws) noexcept
        : mSpans(spans), mE1(e1), mTau(tau), mPointTol(pointTol), mUs(us), mWs(ws) {}

    // Node a's span lies before node b's, or is the same.
    void search(KvGeSampleSpanNode* a, KvGeSampleSpanNode* b, int depth) {
        // Pieces shorter than the tolerance in parameter are told apart no
        // further.
        if (widthOf(a->span) < mTau || widthOf(b->span) < mTau) return;
        const bool same = a == b;
        KvGeSampleSpan& sa = mSpans.prepare(a);
        KvGeSampleSpan& sb = mSpans.prepare(b);
        const bool separate = Spans::lowerOf(sb) > Spans::upperOf(sa);
        if (separate && KvGeSpanSearch::apart(sa, sb, mTau)) return;
        if (mSpans.isHopeless(a) || mSpans.isHopeless(b)) {
            if (separate) start(sa, sb, true, Spans::middleOf(sa), Spans::middleOf(sb));
            return;
        }
        const double alphaA = KvGeSpanSearch::coneAngle(sa);
        const double alphaB = KvGeSpanSearch::coneAngle(sb);

        if (same) {
            if ((sa.coneValid && alphaA < kNoLoopCone) || alphaA < kVeryNarrowCone) return;
            KvGeSampleSpanNode* lower = mSpans.half(a, false);
            KvGeSampleSpanNode* upper = lower ? mSpans.half(a, true) : nullptr;
            if (!upper) return;
            search(lower, lower, depth + 1);
            search(lower, upper, depth + 1);
            search(upper, upper, depth + 1);
            return;
        }

        if (!separate) {
            // Neighbours meet at their common end; only a tangent that turns
            // back can bring them together anywhere else.
            if (alphaA < kVeryNarrowCone && alphaB < kVeryNarrowCone) return;
            if (sa.coneValid && sb.coneValid) {
                KvGeDirectionCone reversed;
                sa.cone.negated(reversed);
                if (KvGeDirectionCone::isDisjoint(reversed, sb.cone, mTau)) return;
            }
        }

        if (sa.coneValid && sb.coneValid) {
            // As in the two-curve search: a failed search across pieces
            // whose volumes meet, or a crossing of flat pieces that may cross
            // again close by, is looked at closer.
            if (sa.cone.isSeparatedFrom(sb.cone, mTau)) {
                if (start(sa, sb, false, Spans::middleOf(sa), Spans::middleOf(sb)) ||
                    depth >= kEndGameDepth)
                    return;
            } else if (alphaA < kNarrowCone && alphaB < kNarrowCone) {
                if (!start(sa, sb, true, Spans::middleOf(sa), Spans::middleOf(sb)) || touches() ||
                    depth >= kEndGameDepth)
                    return;
            }
        }

        bool splitA = alphaA >= alphaB;
        if (!(splitA ? mSpans.canSplit(a) : mSpans.canSplit(b))) splitA = !splitA;
        if (!(splitA ? mSpans.canSplit(a) : mSpans.canSplit(b))) {
            // Neighbours would only find their common end.
            if (separate) start(sa, sb, true, Spans::middleOf(sa), Spans::middleOf(sb));
            return;
        }
        for (const bool upperHalf : {false, true}) {
            KvGeSampleSpanNode* h = mSpans.half(splitA ? a : b, upperHalf);
            if (!h) return;
            if (splitA)
                search(h, b, depth + 1);
            else
                search(a, h, depth + 1);
        }
    }

private:
    bool start(const KvGeSampleSpan& sa, const KvGeSampleSpan& sb, bool polished, double u,
               double w) {
        const KvGeNewtonRequest r{.first = &mE1,
                                  .second = &mE1,
                                  .dimension = mSpans.dimension(),
                                  .range1 = KvGeImpInterval(Spans::lowerOf(sa), Spans::upperOf(sa)),
                                  .range2 = KvGeImpInterval(Spans::lowerOf(sb), Spans::upperOf(sb)),
                                  .tolerance = mTau};
        NmVector t(2);
        if (t.size() != 2) return false;
        t[0] = u;
        t[1] = w;
        if (!(polished ? engineNewtonPolished(r, t) : engineNewtonFirstOrder(r, t))) return false;
        mLast[0] = t[0];
        mLast[1] = t[1];
        Spans::appendPair(mUs, mWs, t[0], t[1]);
        return true;
    }

    bool touches() {
        mE1.setParameter(mLast[0]);
        const KvGeVector3d t1 = mE1.derivative(1), s1 = mE1.derivative(2);
        mE1.setParameter(mLast[1]);
        return meetsTangentially(t1, s1, mE1.derivative(1), mE1.derivative(2), mPointTol);
    }

    KvGeSpanSearch& mSpans;
    KvGeImpPointOnCurve3d& mE1;
    double mTau;
    double mPointTol;
    KvGeDoubleArray& mUs;
    KvGeDoubleArray& mWs;
    double mLast[2] = {0.0, 0.0};
};

// The largest speed among the span's samples.
double largestSpeed(const KvGeSamplePointList& list, int d, int first, int last) noexcept {
    double g = 0.0;
    for (int cell = first; cell >= 0; cell = list.next(cell)) {
        const double* v = list.valuesAt(cell);
        double sum = 0.0;
        for (int i = 0; i < d; ++i) sum += v[d + i] * v[d + i];
        g = std::max(g, std::sqrt(sum));
        if (cell == last) break;
    }
    return g;
}

// Whether the range is exactly one period of the curve, within the
// rounding of its bounds.
bool isOnePeriod(const KvGeImpCurve3d& curve, const KvGeImpInterval& range) noexcept {
    double period = 0.0;
    if (!curve.isPeriodic(period) || !range.isBounded()) return false;
    const double lo = range.lowerBound(), hi = range.upperBound();
    const double scale = std::max({std::fabs(lo), std::fabs(hi), period});
    return std::fabs((hi - lo) - period) <= kPeriodUlps * scale;
}

}  // namespace

bool selfIntersectCurve(const KvGeImpCurve3d& curve, const KvGeImpInterval& range,
                        const KvGeVector3d& planeNormal, KvGeIntersectionRecord& record,
                        const KvGeTol& tol) {
    record.clear();
    KvGeImpPointOnCurve3d e1(&curve);
    KvGeImpPointOnCurve3d e2(&curve);
    if (e1.curve() != &curve || e2.curve() != &curve) return false;
    KvGeImpPlanarEnt plane;
    const bool planar = curve.isPlanar(plane, tol);
    KvGeSearchFrame frame;
    setUpSearchFrame(planar ? &plane : nullptr, planeNormal, tol, e1, e2, frame);
    const int d = frame.dimension;

    KvGeCurveSampleData* data = findOrCreateSampleData(e1, range, d, frame.matrix, frame.offset);
    KvGeSampleSpanNode* root = data ? data->spanTree().root() : nullptr;
    if (!root) {
        if (data) data->deleteIfUnkept();
        return false;
    }
    const double pt = tol.pointTolerance();
    const double g = largestSpeed(data->sampleList(), d, root->span.first, root->span.last);
    const double tau = g > 0.0 ? pt / g : pt;

    KvGeDoubleArray us, ws;
    {
        KvGeSpanSearch spans(e1, *data);
        SelfSearch(spans, e1, tau, pt, us, ws).search(root, root, 0);
    }

    if (isOnePeriod(curve, range)) {
        // The seam meets itself: the range's two ends are one point.
        const double lo = range.lowerBound(), hi = range.upperBound();
        for (int i = us.length() - 1; i >= 0; --i) {
            if (std::fabs(us[i] - lo) < kSeamParameter && std::fabs(ws[i] - hi) < kSeamParameter) {
                us.removeAt(i);
                ws.removeAt(i);
            }
        }
    }
    for (int i = 0; i < us.length(); ++i)
        recordCandidate(curve.evalPoint(us[i]), us[i], ws[i], e1, e2, planar, frame.normal,
                        KvGeRangeSeam(), KvGeRangeSeam(), record, tol, tau);
    data->deleteIfUnkept();
    return record.numPoints() > 0;
}
