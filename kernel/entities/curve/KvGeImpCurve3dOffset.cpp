// Offsets of the curve base: the exact offset curve, with an arc across the
// seam of a closed curve whose offset does not close; the trimmed offset,
// which cuts the raw offset (of an open curve, the outline around it) into
// the loops that keep their distance; and the trimming of two consecutive
// offset pieces to where they meet.

#include <cmath>
#include <memory>

#include "kernel/entities/arcs/KvGeImpEllipArc3d.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/intersect/KvGeImpCurveCurveInt3d.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeFinite.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePointerArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/entities/sampling/KvGeCurveSampleData.h"
#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"
#include "kernel/splines/offset/OffsetLoopGraph.h"

namespace {

// Boundaries searched for by the cusp finder of an offset.
constexpr int kOffsetMaxRoots = 21;

// A cap's first and last part next to a curve that is neither a line nor a
// circle are left out of the search: the two meet there tangentially.
constexpr double kCapEndAngle = 0.01;
constexpr double kCapEndFrom = 3.1315926535897933;
constexpr double kPi = 3.141592653589793;

// A half circle of radius |d| about the end point, from the offset's end
// round to the opposite offset's start; t points along the curve there.
KvGeImpEllipArc3d* newCap(const KvGeImpCurve3d& curve, const KvGePoint3d& centre,
                          const KvGeVector3d& t, const KvGeVector3d& normal, double distance) {
    const KvGeVector3d u = normal.crossProduct(t) * distance;
    const double r = std::fabs(distance);
    auto* cap = new (KvGeImpEllipArc3d::allocTag(), &curve)
        KvGeImpEllipArc3d(centre, u, t, r, r, 0.0, kPi);
    if (cap)
        curve.setPieceType(cap, KvGeEntityType::kCircArc3d, KvGeEntityType::kCircArc2d);
    return cap;
}

bool isLineOrCircle(const KvGeImpCurve3d& curve, const KvGeTol& tol) {
    if (curve.isKindOf(KvGeEntityType::kLinearEnt3d, false)) return true;
    return curve.isKindOf(KvGeEntityType::kEllipArc3d, false) &&
           static_cast<const KvGeImpEllipArc3d&>(curve).isCircular(tol);
}

// The samples kept while the loops were searched for go with the search.
void dropSampleData(KvGeImpCurve3d& curve) {
    curve.removeLinks(KvGeCurveSampleData::kCurveRelation);
    if (!curve.isKindOf(KvGeEntityType::kCompositeCurve3d, false)) return;
    const auto& chain = static_cast<const KvGeImpCompositeCurve3d&>(curve);
    for (int i = 0; i < chain.numCurves(); ++i)
        chain.curveAt(i)->removeLinks(KvGeCurveSampleData::kCurveRelation);
}

}  // namespace

KvGeImpEntity3d* KvGeImpCurve3d::offset(double distance, const KvGeVector3d& planeNormal,
                                        KvGeDoubleArray* validStarts, KvGeDoubleArray* validEnds,
                                        int, const KvGeTol& tol) const {
    // A curve shrunk to a point or a segment run back and forth has no
    // tangent to offset across everywhere.
    int kind = 0;
    if (!std::isfinite(distance) || !kvGeIsFinite(planeNormal) || isDegenerateKind(kind, tol))
        return nullptr;
    auto* exact = new (KvGeImpOffsetCurve3d::allocTag(), this)
        KvGeImpOffsetCurve3d(const_cast<KvGeImpCurve3d*>(this), planeNormal, distance, true);
    if (!exact) return nullptr;
    setPieceType(exact, KvGeEntityType::kOffsetCurve3d, KvGeEntityType::kOffsetCurve2d);
    return makeOffsetCurve(exact, validStarts, validEnds, tol);
}

KvGeImpEntity3d* KvGeImpCurve3d::makeOffsetCurve(KvGeImpOffsetCurve3d* offsetCurve,
                                                 KvGeDoubleArray* validStarts,
                                                 KvGeDoubleArray* validEnds,
                                                 const KvGeTol& tol) const {
    std::unique_ptr<KvGeImpOffsetCurve3d> exact(offsetCurve);
    // Unlinked from its base the offset would outlive it unseen.
    if (!exact || !exact->curve()) return nullptr;
    const bool withRanges = validStarts && validEnds;
    if (withRanges) exact->validIntervals(*validStarts, *validEnds, kOffsetMaxRoots);
    if (!isClosed(tol) || exact->isClosed(tol)) return exact.release();

    // The seam is a corner: an arc about the seam point closes the offset.
    KvGeImpInterval range(1e-12);
    getInterval(range);
    const double lo = range.lowerBound();
    const double hi = range.upperBound();
    KvGeVector3dArray d;
    const KvGePoint3d c = evaluate(hi, 1, d);
    const KvGeVector3d p = exact->evalPoint(hi) - c;
    KvGeVector3d q = d.isEmpty() ? KvGeVector3d() : d[0];
    evaluate(lo, 1, d);
    const KvGeVector3d a = d.isEmpty() ? KvGeVector3d() : d[0];
    // The seam turns toward the offset's side: the offset's two ends cross
    // and the arc loops back between them.
    const bool overlapping = p.dotProduct(a) > 0.0;
    if (overlapping) q.negate();
    const double r = p.length();
    const KvGeVector3d w = exact->evalPoint(lo) - c;
    double theta = p.angleTo(w, p.crossProduct(q));
    if (theta == 0.0) theta = (p - w).length() / r;
    auto* seam = new (KvGeImpEllipArc3d::allocTag(), this) KvGeImpEllipArc3d(c, p, q, r, r, 0.0,
                                                                              theta);
    if (!seam) return nullptr;
    setPieceType(seam, KvGeEntityType::kCircArc3d, KvGeEntityType::kCircArc2d);
    KvGePointerArray pieces(2);
    pieces.append(exact.get());
    pieces.append(seam);
    auto* joined = new (KvGeImpCompositeCurve3d::allocTag(), this)
        KvGeImpCompositeCurve3d(pieces, false);
    if (!joined || joined->numCurves() != 2) {
        delete joined;
        delete seam;
        return nullptr;
    }
    setPieceType(joined, KvGeEntityType::kCompositeCurve3d, KvGeEntityType::kCompositeCurve2d);
    if (withRanges) {
        for (int i = 0; i < validStarts->length(); ++i) {
            (*validStarts)[i] = joined->localToGlobalParam((*validStarts)[i], 0);
            (*validEnds)[i] = joined->localToGlobalParam((*validEnds)[i], 0);
        }
        if (overlapping) {
            validStarts->append(joined->localToGlobalParam(0.0, 1));
            validEnds->append(joined->localToGlobalParam(theta, 1));
        }
    }
    // The composite's links alone keep them from now on.
    exact.release()->deleteIfUnkept();
    seam->deleteIfUnkept();
    return joined;
}

void KvGeImpCurve3d::trimmedOffset(double distance, const KvGeVector3d& planeNormal,
                                   KvGePointerArray& curves, int option,
                                   const KvGeTol& tol) const {
    curves.setLogicalLength(0);
    KvGeDoubleArray starts, ends;
    KvGeImpEntity3d* made = offset(distance, planeNormal, &starts, &ends, option, tol);
    if (!made) return;
    if (!made->isKindOf(KvGeEntityType::kCurve3d, false)) {
        delete made;
        return;
    }
    auto* raw = static_cast<KvGeImpCurve3d*>(made);

    KvGeImpInterval range(1e-12);
    KvGePoint3d start, end;
    getIntervalAndEndPoints(range, start, end);
    KvGeImpCurve3d* outline = raw;
    KvGeImpInterval tail(1e-12);
    bool hasTail = false;
    if (!range.isBounded() || !start.isEqualTo(end, tol)) {
        // An open curve is closed round: caps about its ends and the offset
        // to the other side, run backwards.
        KvGeVector3dArray d;
        evaluate(range.upperBound(), 1, d);
        const KvGeVector3d atEnd = d.isEmpty() ? KvGeVector3d() : d[0];
        evaluate(range.lowerBound(), 1, d);
        const KvGeVector3d atStart = d.isEmpty() ? KvGeVector3d() : -d[0];
        KvGeImpEllipArc3d* endCap = newCap(*this, end, atEnd, planeNormal, distance);
        KvGeImpEllipArc3d* startCap = newCap(*this, start, atStart, planeNormal, distance);
        KvGeDoubleArray otherStarts, otherEnds;
        KvGeImpEntity3d* opposite = offset(-distance, planeNormal, &otherStarts, &otherEnds,
                                           option, tol);
        if (opposite && !opposite->isKindOf(KvGeEntityType::kCurve3d, false)) {
            delete opposite;
            opposite = nullptr;
        }
        if (opposite) static_cast<KvGeImpCurve3d*>(opposite)->reverseParam();
        KvGePointerArray pieces(4);
        pieces.append(raw);
        if (endCap) pieces.append(endCap);
        if (opposite) pieces.append(opposite);
        if (startCap) pieces.append(startCap);
        // The ranges to remove, on the components they lie on.
        const bool rawComposite = raw->isKindOf(KvGeEntityType::kCompositeCurve3d, false);
        KvGeIntArray startOn, endOn;
        for (int i = 0; i < starts.length(); ++i) {
            int a = 0, b = 0;
            if (rawComposite) {
                const auto* chain = static_cast<const KvGeImpCompositeCurve3d*>(raw);
                starts[i] = chain->globalToLocalParam(starts[i], a);
                ends[i] = chain->globalToLocalParam(ends[i], b);
            }
            startOn.append(a);
            endOn.append(b);
        }
        auto* joined = new (KvGeImpCompositeCurve3d::allocTag(), this)
            KvGeImpCompositeCurve3d(pieces, true);
        if (joined)
            setPieceType(joined, KvGeEntityType::kCompositeCurve3d,
                         KvGeEntityType::kCompositeCurve2d);
        for (int i = 0; i < pieces.length(); ++i) {
            auto* piece = static_cast<KvGeImpCurve3d*>(pieces[i]);
            if (piece->deleteIfUnkept() && piece == raw) raw = nullptr;
        }
        if (!joined) return;
        outline = joined;
        for (int i = 0; i < starts.length(); ++i) {
            starts[i] = joined->localToGlobalParam(starts[i], startOn[i]);
            ends[i] = joined->localToGlobalParam(ends[i], endOn[i]);
        }
        const int n = joined->numCurves();
        KvGePointerArray components;
        joined->getCurveList(components);
        const int endIndex = endCap ? components.indexOf(endCap) : -1;
        const int startIndex = startCap ? components.indexOf(startCap) : -1;
        for (int cap : {endIndex, startIndex}) {
            if (cap < 0) continue;
            const int before = cap > 0 ? cap - 1 : n - 1;
            const int after = cap == startIndex ? 0 : (cap + 1) % n;
            if (!isLineOrCircle(*joined->curveAt(before), tol)) {
                starts.append(joined->localToGlobalParam(0.0, cap));
                ends.append(joined->localToGlobalParam(kCapEndAngle, cap));
            }
            if (!isLineOrCircle(*joined->curveAt(after), tol)) {
                starts.append(joined->localToGlobalParam(kCapEndFrom, cap));
                ends.append(joined->localToGlobalParam(kPi, cap));
            }
        }
        if (endIndex >= 0) {
            KvGeDoubleArray breakpoints;
            joined->getBreakpoints(breakpoints);
            KvGeImpInterval whole(1e-12);
            joined->getInterval(whole);
            tail.set(breakpoints[endIndex], whole.upperBound());
            hasTail = true;
        }
    }

    // Already inside a trimmed offset: the outline as it is.
    if (kvGeKeepSampleData.load(std::memory_order_relaxed) != 0) {
        curves.append(outline);
        return;
    }
    KvGePointerArray loops, leftovers;
    KvGeIntArray flags;
    {
        const KvGeSetKeepSampleData keep(1);
        OffsetLoopGraph graph(outline, planeNormal, distance > 0.0, starts, ends,
                              hasTail ? &tail : nullptr, tol);
        graph.collectLoops(loops, flags, 0, leftovers);
    }
    dropSampleData(*outline);
    if (raw && raw != outline) dropSampleData(*raw);

    // Views of curves this call made become those curves.
    KvGePointerArray madeHere;
    if (outline->isKindOf(KvGeEntityType::kCompositeCurve3d, false))
        static_cast<const KvGeImpCompositeCurve3d*>(outline)->getCurveList(madeHere);
    madeHere.append(outline);
    for (int i = 0; i < loops.length(); ++i)
        if (KvGeImpCurve3d* loop = finishOffsetLoop(static_cast<KvGeImpCurve3d*>(loops[i]),
                                                    madeHere))
            curves.append(loop);
    if (!curves.contains(outline)) outline->deleteIfUnkept();
}

KvGeImpCurve3d* KvGeImpCurve3d::exactOffsetBase() const {
    constexpr const char* relation = KvGeImpOffsetCurve3d::kBaseRelation;
    for (DependencyLink* link = firstLink(relation); link; link = nextLink(link, relation))
        if (link->first() == this) return static_cast<KvGeImpCurve3d*>(link->second());
    return nullptr;
}

bool KvGeImpCurve3d::intersectsCurve(KvGeImpCurve3d& other, double after, double before,
                                     const KvGeVector3d& planeNormal, const KvGeTol& tol) {
    // This curve may grow beyond its end and the other before its start.
    KvGeImpInterval range(1e-12), otherRange(1e-12);
    getInterval(range, false, true);
    other.getInterval(otherRange, true, false);
    KvGeImpCurveCurveInt3d meeting(this, &other, range, otherRange, planeNormal, tol);
    const int count = meeting.intersectionCount();
    if (count == 0) return false;

    double period = 0.0, otherPeriod = 0.0;
    const bool periodic = isPeriodic(period) && period > 0.0;
    const bool otherPeriodic = other.isPeriodic(otherPeriod) && otherPeriod > 0.0;
    // A closed curve meeting the other only where it closes is not cut there.
    if (count == 1 &&
        ((periodic && range.isBoundedBelow() &&
          evalPoint(range.lowerBound()).isEqualTo(meeting.intersectionPoint(0), tol)) ||
         (otherPeriodic && otherRange.isBoundedAbove() &&
          other.evalPoint(otherRange.upperBound()).isEqualTo(meeting.intersectionPoint(0), tol))))
        return false;

    bool found = false;
    double best = 0.0, cut = 0.0, otherCut = 0.0;
    for (int i = 0; i < count; ++i) {
        double u = 0.0, w = 0.0;
        meeting.intersectionParameters(i, u, w);
        if (periodic) {
            // The first turn's value not below `after`, unless an earlier
            // turn still lies in the range.
            u = after + std::fmod(std::fmod(u - after, period) + period, period);
            if (range.isBoundedBelow() && u - period > range.lowerBound()) continue;
        }
        if (otherPeriodic) {
            w = before - std::fmod(std::fmod(before - w, otherPeriod) + otherPeriod, otherPeriod);
            if (otherRange.isBoundedAbove() && w + otherPeriod < otherRange.upperBound()) continue;
        }
        if (!(after < u && w < before)) continue;
        const double score = std::fabs(u - after) + std::fabs(w - before);
        if (found && !(score < best)) continue;
        found = true;
        best = score;
        cut = u;
        otherCut = w;
    }
    if (!found) return false;
    range.setUpper(cut);
    otherRange.setLower(otherCut);
    setInterval(range, true);
    other.setInterval(otherRange, true);
    return true;
}

KvGeImpCurve3d* KvGeImpCurve3d::finishOffsetLoop(KvGeImpCurve3d* loop,
                                                 const KvGePointerArray& made) {
    if (!loop) return nullptr;
    const bool composite = loop->isKindOf(KvGeEntityType::kCompositeCurve3d, false);
    auto* chain = composite ? static_cast<KvGeImpCompositeCurve3d*>(loop) : nullptr;
    KvGePointerArray pieces;
    if (chain)
        chain->getCurveList(pieces);
    else
        pieces.append(loop);
    KvGePointerArray copies;
    bool turned = false;
    bool replaced = false;
    for (int i = 0; i < pieces.length(); ++i) {
        auto* piece = static_cast<KvGeImpCurve3d*>(pieces[i]);
        if (!piece->isKindOf(KvGeEntityType::kOffsetCurve3d, false)) continue;
        auto* view = static_cast<KvGeImpOffsetCurve3d*>(piece);
        KvGeImpOffsetCurve3d::Chain resolved = view->resolveChain();
        if (!resolved.forward) {
            view->reverseParam();
            turned = true;
        }
        auto* base = const_cast<KvGeImpCurve3d*>(resolved.base);
        if (!base || resolved.distance != 0.0 ||
            !resolved.transform.isEqualTo(KvGeMatrix3d::kIdentity) ||
            base->countLinksAsSecond(KvGeImpOffsetCurve3d::kBaseRelation) != 1)
            continue;
        KvGeImpInterval range(1e-12);
        view->getInterval(range);
        KvGeImpCurve3d* own = base;
        if (!made.contains(base)) {
            own = static_cast<KvGeImpCurve3d*>(base->copyNear(loop));
            if (!own || copies.append(own) < 0) {
                delete own;
                continue;
            }
        }
        own->setInterval(range, true);
        pieces[i] = own;
        replaced = true;
    }
    if (chain) {
        if (turned)
            for (int i = 0, j = pieces.length() - 1; i < j; ++i, --j) {
                void* swapped = pieces[i];
                pieces[i] = pieces[j];
                pieces[j] = swapped;
            }
        if (turned || replaced) chain->setCurveList(pieces, true);
        // The composite's links alone keep the copies.
        for (int i = 0; i < copies.length(); ++i)
            static_cast<KvGeImpCurve3d*>(copies[i])->deleteIfUnkept();
        return loop;
    }
    if (!replaced) return loop;
    auto* own = static_cast<KvGeImpCurve3d*>(pieces[0]);
    // It is handed out: nothing waits to delete it any more.
    own->cancelDeferredDelete();
    delete loop;
    return own;
}
