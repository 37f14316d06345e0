// The curve/curve intersection engine: two recursions over span pairs (two
// curves, or a curve and a segment), the span preparation they share with
// the self-intersection search, and the recording of what they find.
#include "kernel/entities/intersect/KvGeIntersectionEngine.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "kernel/entities/bounds/KvGeBoundBlockN.h"
#include "kernel/entities/bounds/KvGeDirectionCone.h"
#include "kernel/entities/core/KvGeEntityType.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/intersect/KvGeIntersectionConfiguration.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeFinite.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeTol.h"

namespace {

// Where a line's unbounded side is cut off.
constexpr double kFarParameter = 1e6;
// How far past the other curve's box, as a share of its diagonal, the
// segment a line is cut to reaches.
constexpr double kSegmentReach = 0.01;
using Spans = KvGeSpanSearch;
constexpr double kNarrowCone = Spans::kNarrowCone;
constexpr double kVeryNarrowCone = Spans::kVeryNarrowCone;
constexpr int kEndGameDepth = Spans::kEndGameDepth;
// However the cones look, no pair is split deeper than this: a corner of
// one curve on the other keeps its cone wide at any size.
constexpr int kDeepestSplit = 60;
// A span narrower than this many units in the last place of its
// parameters has no middle worth splitting at.
constexpr double kNarrowestSpan = 64.0 * DBL_EPSILON;
// Past the fit's density test: a fit that still fails with more samples
// than this has values it cannot use, which no further sample mends.
constexpr int kMostSamples = 2049;
constexpr int kFewestSamples = 5;
constexpr double kVolumeSwell = 1e-7;
constexpr double kSameParameter = 1e-6;
// Tangents closer than this (the sine of their angle) at a meeting make it
// a contact.
constexpr double kContactSine = 1e-6;

std::atomic<std::uint64_t> gNewtonSearches{0};

NmVector coordinates(const KvGePoint3d& p, int d) noexcept {
    NmVector v(d);
    for (int i = 0; i < v.size(); ++i) v[i] = p[static_cast<unsigned>(i)];
    return v;
}

// A touch found by a search kept to two spans lies somewhere on the stretch
// along which the pieces stay within the tolerance, and that stretch may
// reach into the neighbouring spans. The second-order search, free to leave
// the spans, settles on the touch itself, so that every pair of spans that
// meets it finds one point; where it cannot, the point found stays.
void settleContact(KvGeNewtonRequest r, const KvGeImpInterval& whole1,
                   const KvGeImpInterval& whole2, NmVector& t) {
    r.range1 = whole1;
    if (!r.segmentMode) r.range2 = whole2;
    NmVector exact(t);
    gNewtonSearches.fetch_add(1, std::memory_order_relaxed);
    if (exact.size() == t.size() && newtonIntersect(r, 2, exact)) t = exact;
}

// Two pieces of curve, each over a span of its own tree.
class PairSearch {
public:
    PairSearch(KvGeSpanSearch& one, KvGeSpanSearch& two, KvGeImpPointOnCurve3d& e1,
               KvGeImpPointOnCurve3d& e2, double tol, KvGeDoubleArray& us,
               KvGeDoubleArray& ws) noexcept
        : mOne(one), mTwo(two), mE1(e1), mE2(e2), mTol(tol), mUs(us), mWs(ws) {}

    void search(KvGeSampleSpanNode* n1, KvGeSampleSpanNode* n2, int depth) {
        KvGeSampleSpan& s1 = mOne.prepare(n1);
        KvGeSampleSpan& s2 = mTwo.prepare(n2);
        if (KvGeSpanSearch::apart(s1, s2, mTol)) return;
        if (mOne.isHopeless(n1) || mTwo.isHopeless(n2)) {
            endGame(s1, s2, true);
            return;
        }
        const double a1 = KvGeSpanSearch::coneAngle(s1);
        const double a2 = KvGeSpanSearch::coneAngle(s2);
        const double m1 = Spans::middleOf(s1), m2 = Spans::middleOf(s2);

        // Whether the pieces are split to bound them closer rather than for
        // their cones.
        bool closer = false;
        if (s1.coneValid && s2.coneValid) {
            const KvGeNewtonRequest r = request(s1, s2);
            // Tangents that are never parallel let the pieces meet once at most.
            if (s1.cone.isSeparatedFrom(s2.cone, mTol)) {
                // A search that fails settles nothing while the pieces'
                // volumes meet: look closer.
                if (start(r, false, m1, m2) || depth >= kEndGameDepth) return;
                closer = true;
            } else if (a1 < kNarrowCone && a2 < kNarrowCone) {
                const double starts[5][2] = {{m1, m2},
                                             {m1, Spans::upperOf(s2)},
                                             {m1, Spans::lowerOf(s2)},
                                             {Spans::upperOf(s1), m2},
                                             {Spans::lowerOf(s1), m2}};
                bool met = false;
                for (const auto& st : starts)
                    if ((met = start(r, true, st[0], st[1]))) break;
                // Nearly straight pieces that touch meet there only; pieces
                // that cross may cross again close by, as two flat arcs
                // do: those are split until their cones tell them apart.
                if (!met || touches(mLast[0], mLast[1]) || depth >= kEndGameDepth) return;
            }
        } else if ((a1 < kVeryNarrowCone && a2 < kVeryNarrowCone) || depth >= kEndGameDepth) {
            endGame(s1, s2, false);
            return;
        }

        // Split the wider piece, or the other one when it cannot be split.
        // Looking closer, the piece with the larger volume: a straight piece
        // whose volume is wide for its corner (a polyline's piece holds the
        // next piece's tangent at its end) has the narrower cone, and
        // splitting only the other piece, down to the end game, would never
        // shrink that volume and would multiply the pairs at every level.
        bool first = closer ? extentOf(s1) >= extentOf(s2) : a1 >= a2;
        if (depth < kDeepestSplit && !(first ? mOne.canSplit(n1) : mTwo.canSplit(n2)))
            first = !first;
        if (depth >= kDeepestSplit || !(first ? mOne.canSplit(n1) : mTwo.canSplit(n2))) {
            endGame(s1, s2, true);
            return;
        }
        for (const bool upper : {false, true}) {
            KvGeSampleSpanNode* h = first ? mOne.half(n1, upper) : mTwo.half(n2, upper);
            if (!h) {
                endGame(s1, s2, true);
                return;
            }
            if (first)
                search(h, n2, depth + 1);
            else
                search(n1, h, depth + 1);
        }
    }

private:
    static double extentOf(const KvGeSampleSpan& s) noexcept {
        return s.volumeValid ? s.volume.maxExtent() : HUGE_VAL;
    }

    KvGeNewtonRequest request(const KvGeSampleSpan& s1, const KvGeSampleSpan& s2) const {
        return {.first = &mE1,
                .second = &mE2,
                .dimension = mOne.dimension(),
                .range1 = KvGeImpInterval(Spans::lowerOf(s1), Spans::upperOf(s1)),
                .range2 = KvGeImpInterval(Spans::lowerOf(s2), Spans::upperOf(s2)),
                .tolerance = mTol};
    }

    bool start(const KvGeNewtonRequest& r, bool polished, double u, double w) {
        NmVector t(2);
        if (t.size() != 2) return false;
        t[0] = u;
        t[1] = w;
        const bool met = polished ? engineNewtonPolished(r, t) : engineNewtonFirstOrder(r, t);
        if (!met) return false;
        if (polished && touches(t[0], t[1]))
            settleContact(r, mOne.root()->span.interval, mTwo.root()->span.interval, t);
        Spans::appendPair(mUs, mWs, t[0], t[1]);
        mLast[0] = t[0];
        mLast[1] = t[1];
        return true;
    }

    bool touches(double u, double w) {
        mE1.setParameter(u);
        mE2.setParameter(w);
        return meetsTangentially(mE1.derivative(1), mE1.derivative(2), mE2.derivative(1),
                                 mE2.derivative(2), mTol);
    }

    // Every start that meets counts; the recording drops the repeats. From
    // the middle as well when the pair could not be split any further.
    void endGame(const KvGeSampleSpan& s1, const KvGeSampleSpan& s2, bool fromMiddle) {
        const KvGeNewtonRequest r = request(s1, s2);
        const bool polished = !s1.cone.isSeparatedFrom(s2.cone, mTol);
        const double lo1 = Spans::lowerOf(s1), hi1 = Spans::upperOf(s1), m1 = Spans::middleOf(s1);
        const double lo2 = Spans::lowerOf(s2), hi2 = Spans::upperOf(s2), m2 = Spans::middleOf(s2);
        if (fromMiddle) start(r, polished, m1, m2);
        if (s1.coneValid) {
            start(r, polished, m1, lo2);
            start(r, polished, m1, hi2);
        }
        if (s2.coneValid) {
            start(r, polished, lo1, m2);
            start(r, polished, hi1, m2);
        }
        if (!s1.coneValid && !s2.coneValid) {
            start(r, polished, lo1, lo2);
            start(r, polished, hi1, lo2);
            start(r, polished, lo1, hi2);
            start(r, polished, hi1, hi2);
        }
    }

    KvGeSpanSearch& mOne;
    KvGeSpanSearch& mTwo;
    KvGeImpPointOnCurve3d& mE1;
    KvGeImpPointOnCurve3d& mE2;
    double mTol;
    KvGeDoubleArray& mUs;
    KvGeDoubleArray& mWs;
    double mLast[2] = {0.0, 0.0};
};

// A piece of curve against the segment from a to b; the segment's
// parameter runs over [0, 1].
class SegmentSearch {
public:
    SegmentSearch(KvGeSpanSearch& one, KvGeImpPointOnCurve3d& e1, const NmVector& a,
                  const NmVector& b, double tol, KvGeDoubleArray& us) noexcept
        : mOne(one), mE1(e1), mA(a), mB(b), mDirection(b - a), mTol(tol), mUs(us) {
        const int d = a.size();
        const double* edge = d > 0 && mDirection.size() == d ? &mDirection[0] : nullptr;
        mHasVolume = edge && mVolume.set(d, &mA[0], 1, &edge);
    }

    void search(KvGeSampleSpanNode* node, int depth) {
        KvGeSampleSpan& s = mOne.prepare(node);
        if (mHasVolume && s.volumeValid && s.volume.isDisjoint(mVolume, mTol)) return;
        const bool hopeless = mOne.isHopeless(node);
        const double angle = KvGeSpanSearch::coneAngle(s);
        const double lo = Spans::lowerOf(s), hi = Spans::upperOf(s), m = Spans::middleOf(s);
        const bool along = s.cone.containsLine(mDirection, mTol);
        const KvGeNewtonRequest r = request(s);

        if (s.coneValid) {
            // As for two pieces: a failed search across the segment, or a
            // crossing of a flat piece that may cross again, is looked at
            // closer.
            if (!along) {
                if (start(r, false, m) || depth >= kEndGameDepth) return;
            } else if (angle < kNarrowCone) {
                bool met = false;
                for (const double u : {m, hi, lo})
                    if ((met = start(r, true, u))) break;
                if (!met || touches(mLast) || depth >= kEndGameDepth) return;
            }
        } else if (angle < kNarrowCone) {
            start(r, along, lo);
            start(r, along, hi);
            return;
        }

        // A corner of the curve on the segment keeps its cone wide however
        // small the span: the depth and the span's width end the splitting.
        if (hopeless || depth >= kEndGameDepth || !mOne.canSplit(node)) {
            endGame(r, along, lo, m, hi);
            return;
        }
        for (const bool upper : {false, true}) {
            KvGeSampleSpanNode* h = mOne.half(node, upper);
            if (!h) {
                endGame(r, along, lo, m, hi);
                return;
            }
            search(h, depth + 1);
        }
    }

private:
    KvGeNewtonRequest request(const KvGeSampleSpan& s) const {
        return {.first = &mE1,
                .dimension = mOne.dimension(),
                .segmentMode = true,
                .segmentStart = &mA,
                .segmentEnd = &mB,
                .range1 = KvGeImpInterval(Spans::lowerOf(s), Spans::upperOf(s)),
                .tolerance = mTol};
    }

    bool start(const KvGeNewtonRequest& r, bool polished, double u) {
        NmVector t(2);
        if (t.size() != 2) return false;
        t[0] = u;
        t[1] = 0.5;
        const bool met = polished ? engineNewtonPolished(r, t) : engineNewtonFirstOrder(r, t);
        if (!met) return false;
        if (polished && touches(t[0])) settleContact(r, mOne.root()->span.interval, r.range2, t);
        mUs.append(t[0]);
        mLast = t[0];
        return true;
    }

    bool touches(double u) {
        KvGeVector3d along;
        for (int i = 0; i < mDirection.size(); ++i) along[static_cast<unsigned>(i)] = mDirection[i];
        mE1.setParameter(u);
        return meetsTangentially(mE1.derivative(1), mE1.derivative(2), along, KvGeVector3d::kZero,
                                 mTol);
    }

    void endGame(const KvGeNewtonRequest& r, bool polished, double lo, double m, double hi) {
        for (const double u : {m, lo, hi}) start(r, polished, u);
    }

    KvGeSpanSearch& mOne;
    KvGeImpPointOnCurve3d& mE1;
    NmVector mA;
    NmVector mB;
    NmVector mDirection;
    KvGeBoundBlockN mVolume;
    bool mHasVolume = false;
    double mTol;
    KvGeDoubleArray& mUs;
    double mLast = 0.0;
};

// Ends the call's use of a sample data object.
struct ReleaseSampleData {
    KvGeCurveSampleData* data;
    ~ReleaseSampleData() {
        if (data) data->deleteIfUnkept();
    }
};

}  // namespace

// -------------------------------------------------------------- Newton

std::uint64_t intersectionNewtonSearches() noexcept {
    return gNewtonSearches.load(std::memory_order_relaxed);
}

bool engineNewtonFirstOrder(const KvGeNewtonRequest& request, NmVector& t) {
    gNewtonSearches.fetch_add(1, std::memory_order_relaxed);
    return newtonIntersectFirstOrder(request, t);
}

bool engineNewtonPolished(const KvGeNewtonRequest& request, NmVector& t) {
    gNewtonSearches.fetch_add(1, std::memory_order_relaxed);
    return newtonIntersectPolished(request, t);
}

// ---------------------------------------------------------------- spans

bool KvGeSpanSearch::gaveUpOn(const KvGeSampleSpanNode* node) const noexcept {
    for (int i = 0; i < mGaveUp.length(); ++i)
        if (mGaveUp[i] == node) return true;
    return false;
}

KvGeSampleSpan& KvGeSpanSearch::prepare(KvGeSampleSpanNode* node) noexcept {
    KvGeSampleSpan& s = node->span;
    if (s.volumeValid || gaveUpOn(node)) return s;
    KvGeSamplePointList& list = mData.sampleList();
    const int d = mData.dimension();
    const double lo = Spans::lowerOf(s), hi = Spans::upperOf(s);
    int n = list.countBetween(s.first, s.last);
    bool sampled = false;
    // A sample between every two; false when that adds none (the span is
    // too short for its parameters) or storage runs out.
    const auto refine = [&]() {
        if (!sampleRange(mEvaluator, lo, hi, d, list, s.first, s.last, s.mid)) return false;
        const int refined = list.countBetween(s.first, s.last);
        if (refined <= n) return false;
        n = refined;
        sampled = true;
        return true;
    };
    bool fitted = false;
    while (n > 0) {
        double step = n > 1 ? (hi - lo) / (n - 1) : hi - lo;
        if (n < kFewestSamples && refine()) step /= 2;
        fitted = s.volume.fit(list, d, s.first, s.last, step, kVolumeSwell);
        // A sample that is no number stays in the span however many join it.
        if (fitted || n > kMostSamples || holdsNoNumber(s) || !refine()) break;
    }
    s.volumeValid = fitted;
    if (!s.volumeValid) mGaveUp.append(node);
    s.coneValid = KvGeDirectionCone::buildTangentCone(list, d, s.first, s.last, s.cone);
    if (s.mid < 0 || sampled) s.mid = list.middle(s.first, s.last);
    return s;
}

bool KvGeSpanSearch::canSplit(const KvGeSampleSpanNode* node) const noexcept {
    if (node->left && node->right) return true;
    const KvGeSampleSpan& s = node->span;
    if (s.mid < 0 || s.first == s.mid || s.mid == s.last) return false;
    const double lo = Spans::lowerOf(s), hi = Spans::upperOf(s), m = (lo + hi) / 2;
    if (!(lo < m && m < hi)) return false;
    return hi - lo > kNarrowestSpan * std::max(std::fabs(lo), std::fabs(hi));
}

KvGeSampleSpanNode* KvGeSpanSearch::half(KvGeSampleSpanNode* node, bool upper) noexcept {
    if (KvGeSampleSpanNode* existing = upper ? node->right : node->left) return existing;
    if (!canSplit(node)) return nullptr;
    const KvGeSampleSpan& s = node->span;
    const double lo = Spans::lowerOf(s), hi = Spans::upperOf(s), m = (lo + hi) / 2;
    KvGeSampleSpan child;
    child.interval.set(upper ? m : lo, upper ? hi : m);
    child.first = upper ? s.mid : s.first;
    child.last = upper ? s.last : s.mid;
    KvGeSampleSpanTree& tree = mData.spanTree();
    tree.setCurrent(node);
    const bool made = upper ? tree.addRight(child) : tree.addLeft(child);
    return made ? tree.current() : nullptr;
}

bool KvGeSpanSearch::holdsNoNumber(const KvGeSampleSpan& s) const noexcept {
    const KvGeSamplePointList& list = mData.sampleList();
    const int values = 2 * mData.dimension();
    for (int cell = s.first; cell >= 0; cell = list.next(cell)) {
        const double* v = list.valuesAt(cell);
        for (int i = 0; i < values; ++i)
            if (!std::isfinite(v[i])) return true;
        if (cell == s.last) break;
    }
    return false;
}

bool KvGeSpanSearch::isHopeless(const KvGeSampleSpanNode* node) const noexcept {
    const KvGeSampleSpan& s = node->span;
    if (s.volumeValid) return false;
    const KvGeSamplePointList& list = mData.sampleList();
    const int d = mData.dimension();
    for (int cell = s.first; cell >= 0; cell = list.next(cell)) {
        const double* v = list.valuesAt(cell);
        bool finite = true;
        for (int i = 0; i < d; ++i) finite = finite && std::isfinite(v[i]);
        if (finite) return false;
        if (cell == s.last) break;
    }
    return true;
}

void KvGeSpanSearch::appendPair(KvGeDoubleArray& us, KvGeDoubleArray& ws, double u,
                                double w) noexcept {
    if (us.append(u) < 0) return;
    if (ws.append(w) < 0) us.removeAt(us.length() - 1);
}

double KvGeSpanSearch::coneAngle(const KvGeSampleSpan& span) noexcept {
    return span.cone.aperture();
}

namespace {

// The axis box around a volume, in its first n coordinates.
void axisBoxOf(const KvGeBoundBlockN& v, int n, double* lo, double* hi) noexcept {
    for (int i = 0; i < n; ++i) {
        lo[i] = v.origin()[i];
        hi[i] = v.isBox() ? v.maxCorner()[i] : v.origin()[i];
        for (int j = 0; j < v.edgeCount(); ++j) {
            const double e = v.edge(j)[i];
            (e < 0.0 ? lo[i] : hi[i]) += e;
        }
    }
}

// The part [lo, hi] of the segment from a to b that comes within tol of the
// axis box around the volume, widened a little; false when none does. A
// segment without length is kept whole.
bool partAcross(const KvGeBoundBlockN& v, const NmVector& a, const NmVector& b, double tol,
                double& lo, double& hi) noexcept {
    const int n = a.size();
    if (n != v.dimension() || n > 3) return false;
    double boxLo[3], boxHi[3];
    axisBoxOf(v, n, boxLo, boxHi);
    double along = 0.0, diagonal = 0.0, from = 0.0, to = 0.0;
    for (int i = 0; i < n; ++i) {
        const double e = b[i] - a[i];
        const double x = (boxLo[i] - a[i]) * e, y = (boxHi[i] - a[i]) * e;
        from += std::min(x, y);
        to += std::max(x, y);
        along += e * e;
        diagonal += (boxHi[i] - boxLo[i]) * (boxHi[i] - boxLo[i]);
    }
    lo = 0.0;
    hi = 1.0;
    if (!(along > 0.0)) return true;
    const double reach = (kSegmentReach * std::sqrt(diagonal) + 4.0 * tol) / std::sqrt(along);
    lo = std::max(from / along - reach, 0.0);
    hi = std::min(to / along + reach, 1.0);
    return lo <= hi;
}

}  // namespace

bool KvGeSpanSearch::apart(const KvGeSampleSpan& a, const KvGeSampleSpan& b, double tol) noexcept {
    if (!a.volumeValid || !b.volumeValid) return false;
    // Boxes that hold the volumes and lie apart settle it without a linear
    // program, as they mostly do.
    const int n = a.volume.dimension();
    if (n == b.volume.dimension() && n <= 3) {
        double aLo[3], aHi[3], bLo[3], bHi[3];
        axisBoxOf(a.volume, n, aLo, aHi);
        axisBoxOf(b.volume, n, bLo, bHi);
        for (int i = 0; i < n; ++i)
            if (aHi[i] + tol < bLo[i] || bHi[i] + tol < aLo[i]) return true;
    }
    return a.volume.isDisjoint(b.volume, tol);
}

namespace {

// The part of the second derivative across the tangent, per squared speed:
// the curvature vector, whichever way the curve runs.
KvGeVector3d curvatureVector(const KvGeVector3d& t, const KvGeVector3d& second) noexcept {
    const double speed2 = t.dotProduct(t);
    return (second - (second.dotProduct(t) / speed2) * t) / speed2;
}

}  // namespace

bool meetsTangentially(const KvGeVector3d& t1, const KvGeVector3d& s1, const KvGeVector3d& t2,
                       const KvGeVector3d& s2, double tol) noexcept {
    const double product = t1.length() * t2.length();
    if (!(product > 0.0)) return true;
    const double sine = t1.crossProduct(t2).length() / product;
    if (!(sine >= kContactSine)) return true;
    // Curves crossing at this angle with this difference of curvature part
    // again about 2 sine / k further on, and stay within sine^2 / (2 k) of
    // each other in between: within the tolerance that is one contact.
    const double k = (curvatureVector(t1, s1) - curvatureVector(t2, s2)).length();
    return sine * sine <= 2.0 * tol * k;
}

// --------------------------------------------------------------- frame

void setUpSearchFrame(const KvGeImpPlanarEnt* plane, const KvGeVector3d& planeNormal,
                      const KvGeTol& tol, KvGeImpPointOnCurve3d& e1, KvGeImpPointOnCurve3d& e2,
                      KvGeSearchFrame& frame) {
    frame.matrix = KvGeMatrix3d::kIdentity;
    frame.offset = 0.0;
    frame.dimension = 3;
    frame.normal = planeNormal;
    if (!plane) return;
    frame.dimension = 2;
    const KvGePoint3d& o = plane->pointOnPlane();
    KvGeVector3d n = plane->normal();
    if (n.dotProduct(planeNormal) < 0.0) n.negate();
    const KvGeVector3d z(0.0, 0.0, 1.0);
    if (n.isEqualTo(z, tol) || n.isEqualTo(-z, tol)) {
        frame.offset = o.z;
        return;
    }
    const KvGeVector3d x = n.perpendicularVector().normal(kvGeGlobalTol);
    const KvGeVector3d y = n.crossProduct(x);
    const KvGeVector3d* rows[3] = {&x, &y, &n};
    KvGeMatrix3d& m = frame.matrix;
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j) m(i, j) = (*rows[i])[j];
    m(0, 3) = -o.x;
    m(1, 3) = -o.y;
    m(2, 3) = -o.z;
    frame.offset = KvGeVector3d(o.x, o.y, o.z).dotProduct(n) - o.z;
    e1.transformBy(m);
    e2.transformBy(m);
    KvGeVector3d turned;
    for (unsigned i = 0; i < 3; ++i) turned[i] = rows[i]->dotProduct(planeNormal);
    frame.normal = turned;
}

// ------------------------------------------------------------ recording

int intersectionConfiguration(const KvGeImpPointOnCurve3d& subject,
                              const KvGeImpPointOnCurve3d& other, const KvGeVector3d& normal,
                              const KvGeTol& tol) {
    return KvGeIntersectionCode::configurationCode(subject.derivative(1), subject.derivative(2),
                                                   other.derivative(1), other.derivative(2),
                                                   normal, tol);
}

bool isIntersectionRecorded(const KvGePoint3d& point, double u, double w,
                            const KvGeIntersectionRecord& record, const KvGeTol& tol) {
    for (int i = 0; i < record.numPoints(); ++i) {
        if (!record.point(i).isEqualTo(point, tol)) continue;
        double p1 = 0.0, p2 = 0.0;
        record.parameters(i, p1, p2);
        if (std::fabs(p1 - u) < kSameParameter && std::fabs(p2 - w) < kSameParameter) return true;
    }
    return false;
}

KvGeRangeSeam rangeSeamOf(const KvGeImpCurve3d& curve, const KvGeImpInterval& range,
                          const KvGeTol& tol) {
    KvGeRangeSeam seam;
    if (!range.isBounded()) return seam;
    seam.lower = range.lowerBound();
    seam.upper = range.upperBound();
    seam.closed = seam.upper - seam.lower > kSameParameter &&
                  curve.evalPoint(seam.lower).isEqualTo(curve.evalPoint(seam.upper), tol);
    return seam;
}

namespace {

// The parameter of the same point at the range's other end, or t itself.
double acrossSeam(const KvGeRangeSeam& seam, double t) noexcept {
    if (!seam.closed) return t;
    if (std::fabs(t - seam.lower) < kSameParameter) return seam.upper;
    if (std::fabs(t - seam.upper) < kSameParameter) return seam.lower;
    return t;
}

bool sameParameter(double a, double b, const KvGeRangeSeam& seam) noexcept {
    return std::fabs(a - b) < kSameParameter || std::fabs(acrossSeam(seam, a) - b) < kSameParameter;
}

// A point found again: both parameters within 1e-6 of a recorded point's.
// Its point need not lie within the tolerance of the recorded one: where the
// curves cross at a small angle, two searches that each bring them within
// the tolerance may stop that angle's reciprocal times farther apart along
// them.
bool isRepeat(const KvGeIntersectionRecord& record, double u, double w, const KvGeRangeSeam& seam1,
              const KvGeRangeSeam& seam2) noexcept {
    for (int i = 0; i < record.numPoints(); ++i) {
        double p1 = 0.0, p2 = 0.0;
        record.parameters(i, p1, p2);
        if (sameParameter(u, p1, seam1) && sameParameter(w, p2, seam2)) return true;
    }
    return false;
}

}  // namespace

bool recordCandidate(const KvGePoint3d& point, double u, double w, KvGeImpPointOnCurve3d& e1,
                     KvGeImpPointOnCurve3d& e2, bool coplanar, const KvGeVector3d& normal,
                     const KvGeRangeSeam& seam1, const KvGeRangeSeam& seam2,
                     KvGeIntersectionRecord& record, const KvGeTol& tol, double storedTol) {
    // A search that met a point that is not a number met nothing.
    e2.setParameter(w);
    if (!kvGeIsFinite(point) || !kvGeIsFinite(e2.point())) return false;
    if (isIntersectionRecorded(point, u, w, record, tol) || isRepeat(record, u, w, seam1, seam2))
        return false;
    int codeA = KvGeIntersectionCode::kNotCoplanar;
    int codeB = KvGeIntersectionCode::kNotCoplanar;
    if (coplanar) {
        e1.setParameter(u);
        e2.setParameter(w);
        KvGeIntersectionCode::configurationCodes(e1.derivative(1), e1.derivative(2),
                                                 e2.derivative(1), e2.derivative(2), normal, tol,
                                                 codeA, codeB);
    }
    const int before = record.numPoints();
    record.addPoint(point, u, w, codeA, codeB, storedTol);
    return record.numPoints() > before;
}

// --------------------------------------------------------------- engine

bool intersectCurvePair(const KvGeImpCurve3d& curve1, const KvGeImpCurve3d& curve2,
                        const KvGeImpInterval& range1, const KvGeImpInterval& range2,
                        const KvGeVector3d& planeNormal, KvGeIntersectionRecord& record,
                        const KvGeTol& tol) {
    record.clear();
    KvGeImpPointOnCurve3d e1(&curve1);
    KvGeImpPointOnCurve3d e2(&curve2);
    if (e1.curve() != &curve1 || e2.curve() != &curve2) return false;
    KvGeImpPlanarEnt plane;
    const bool coplanar = curve1.isCoplanarWith(curve2, plane, tol);
    KvGeSearchFrame frame;
    setUpSearchFrame(coplanar ? &plane : nullptr, planeNormal, tol, e1, e2, frame);
    const int d = frame.dimension;
    const double pt = tol.pointTolerance();

    const ReleaseSampleData sd1{findOrCreateSampleData(e1, range1, d, frame.matrix, frame.offset)};
    if (!sd1.data) return false;
    KvGeSpanSearch one(e1, *sd1.data);
    KvGeDoubleArray us, ws;

    if (curve2.isKindOf(KvGeEntityType::kLinearEnt3d, false)) {
        // The segment over range 2, cut where neither range 2 nor the
        // line itself has a bound.
        KvGeImpInterval own(1e-12);
        curve2.getInterval(own);
        const double a = range2.isBoundedBelow() ? range2.lowerBound()
                         : own.isBoundedBelow()  ? own.lowerBound()
                                                 : -kFarParameter;
        const double b = range2.isBoundedAbove() ? range2.upperBound()
                         : own.isBoundedAbove()  ? own.upperBound()
                                                 : kFarParameter;
        NmVector from = coordinates(e2.pointAtParameter(a), d);
        NmVector to = coordinates(e2.pointAtParameter(b), d);
        if (from.size() != d || to.size() != d) return false;
        // Only the part across curve 1 can meet it. Cut to that part, a
        // segment keeps its points apart by far less than the tolerance;
        // 1e6 long, its parameter's rounding alone moves them by about the
        // tolerance, and a search that should settle on a contact fails.
        // The cut ends are the line's own points there, not points between
        // the far ones, which would carry the far ones' rounding.
        const KvGeSampleSpan& root = one.prepare(one.root());
        double lo = 0.0, hi = 1.0;
        if (root.volumeValid) {
            if (!partAcross(root.volume, from, to, pt, lo, hi)) return false;
            if (hi < 1.0) to = coordinates(e2.pointAtParameter(a + hi * (b - a)), d);
            if (lo > 0.0) from = coordinates(e2.pointAtParameter(a + lo * (b - a)), d);
            if (from.size() != d || to.size() != d) return false;
        }
        SegmentSearch segment(one, e1, from, to, pt, us);
        segment.search(one.root(), 0);
        const KvGeRangeSeam seam1 = rangeSeamOf(curve1, range1, tol);
        for (int i = 0; i < us.length(); ++i) {
            const KvGePoint3d p = curve1.evalPoint(us[i]);
            recordCandidate(p, us[i], curve2.paramOf(p, tol), e1, e2, coplanar, frame.normal, seam1,
                            KvGeRangeSeam(), record, tol, pt);
        }
        return record.numPoints() > 0;
    }

    const ReleaseSampleData sd2{findOrCreateSampleData(e2, range2, d, frame.matrix, frame.offset)};
    if (!sd2.data) return false;
    KvGeSpanSearch two(e2, *sd2.data);
    PairSearch pair(one, two, e1, e2, pt, us, ws);
    pair.search(one.root(), two.root(), 0);
    const KvGeRangeSeam seam1 = rangeSeamOf(curve1, range1, tol);
    const KvGeRangeSeam seam2 = rangeSeamOf(curve2, range2, tol);
    for (int i = 0; i < us.length(); ++i)
        recordCandidate(curve1.evalPoint(us[i]), us[i], ws[i], e1, e2, coplanar, frame.normal,
                        seam1, seam2, record, tol, pt);
    return record.numPoints() > 0;
}
