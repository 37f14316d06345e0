// End points in the curve base's searches: the end-point pairs that close a
// closest-pair search, and the pieces that two curves on one carrier share.

#include <utility>

#include "kernel/entities/curve/KvGeCurveStandIns.h"
#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"

namespace {

using KvGeCurveStandIn::kUnboundedSideMark;

bool isFar(double x) noexcept { return x == kUnboundedSideMark || x == -kUnboundedSideMark; }

// A side at the mark is left unbounded.
KvGeImpInterval rangeOf(double lower, double upper) noexcept {
    KvGeImpInterval range(1e-12);
    if (!isFar(lower)) range.setLower(lower);
    if (!isFar(upper)) range.setUpper(upper);
    return range;
}

// The interval and the end points, the origin where a side is unbounded.
void boundsOf(const KvGeImpCurve3d& curve, KvGeImpInterval& range, double& lower, double& upper,
              KvGePoint3d& start, KvGePoint3d& end) {
    curve.getIntervalAndEndPoints(range, start, end);
    lower = -kUnboundedSideMark;
    upper = kUnboundedSideMark;
    if (range.isBoundedBelow())
        lower = range.lowerBound();
    else
        start = KvGePoint3d::kOrigin;
    if (range.isBoundedAbove())
        upper = range.upperBound();
    else
        end = KvGePoint3d::kOrigin;
}

KvGeVector3d tangentAt(const KvGeImpCurve3d& curve, double t) {
    KvGeVector3dArray derivatives;
    curve.evaluate(t, 1, derivatives);
    return derivatives.length() > 0 ? derivatives[0] : KvGeVector3d::kZero;
}

}  // namespace

// ------------------------------------------------------ closest end points

bool KvGeImpCurve3d::closestEndPoints(const KvGeImpCurve3d& other, KvGePoint3d& pointOnThis,
                                      KvGePoint3d& pointOnOther, double& paramOnThis,
                                      double& paramOnOther, const KvGeTol& tol) const {
    bool found = false;
    double best = 0.0;
    const auto consider = [&](const KvGePoint3d& a, const KvGePoint3d& b, double ta, double tb) {
        const double distance = a.squaredDistanceTo(b);
        if (found && !(distance < best)) return;
        found = true;
        best = distance;
        pointOnThis = a;
        pointOnOther = b;
        paramOnThis = ta;
        paramOnOther = tb;
    };

    // Each curve's bounded ends, paired with their closest points on the
    // other: this curve's first.
    KvGeImpInterval range(1e-12);
    getInterval(range);
    KvGeImpPointOnCurve3d onOther;
    for (int side = 0; side < 2; ++side) {
        const bool bounded = side == 0 ? range.isBoundedBelow() : range.isBoundedAbove();
        if (!bounded) continue;
        const double t = side == 0 ? range.lowerBound() : range.upperBound();
        const KvGePoint3d end = evalPoint(t);
        other.closestPointOnCurve(end, onOther, tol);
        consider(end, onOther.point(), t, onOther.parameter());
    }

    KvGeImpInterval otherRange(1e-12);
    other.getInterval(otherRange);
    KvGeImpPointOnCurve3d onThis;
    for (int side = 0; side < 2; ++side) {
        const bool bounded = side == 0 ? otherRange.isBoundedBelow() : otherRange.isBoundedAbove();
        if (!bounded) continue;
        const double t = side == 0 ? otherRange.lowerBound() : otherRange.upperBound();
        const KvGePoint3d end = other.evalPoint(t);
        closestPointOnCurve(end, onThis, tol);
        consider(onThis.point(), end, onThis.parameter(), t);
    }
    return found;
}

// -------------------------------------------------- curves on one carrier

void KvGeImpCurve3d::snapToEndParam(const KvGeImpCurve3d& other, double& t, double s, bool atStart,
                                    const KvGeTol& tol) const {
    KvGeImpInterval range(1e-12);
    KvGePoint3d start, end;
    getIntervalAndEndPoints(range, start, end);
    const double incoming = t;
    const KvGePoint3d point = evalPoint(incoming);
    const bool closed = isClosed(kvGeGlobalTol);
    if (range.isBoundedBelow() && point.isEqualTo(start, tol)) {
        if (closed) {
            // Where start and end coincide, the end the other curve comes
            // from is the one along which both run the same way.
            KvGeVector3d theirs = tangentAt(other, s);
            if (!atStart) theirs.negate();
            t = tangentAt(*this, incoming).dotProduct(theirs) > 0.0 ? range.lowerBound()
                                                                    : range.upperBound();
        } else {
            t = range.lowerBound();
        }
    }
    if (range.isBoundedAbove() && point.isEqualTo(end, tol) && !closed) t = range.upperBound();
}

void KvGeImpCurve3d::mapEndParams(const KvGeImpCurve3d& other, bool sameDirection,
                                  double& paramOfStart, double& paramOfEnd,
                                  const KvGeTol& tol) const {
    KvGeImpInterval range(1e-12);
    KvGePoint3d start, end;
    other.getIntervalAndEndPoints(range, start, end);
    if (range.isBoundedBelow()) {
        paramOfStart = paramOf(start, tol);
        snapToEndParam(other, paramOfStart, range.lowerBound(), true, tol);
    } else {
        paramOfStart = sameDirection ? -kUnboundedSideMark : kUnboundedSideMark;
    }
    if (range.isBoundedAbove()) {
        paramOfEnd = paramOf(end, tol);
        snapToEndParam(other, paramOfEnd, range.upperBound(), false, tol);
    } else {
        paramOfEnd = sameDirection ? kUnboundedSideMark : -kUnboundedSideMark;
    }
}

bool KvGeImpCurve3d::coincidentOverlaps(const KvGeImpCurve3d& other, KvGeIntersectionRecord& record,
                                        const KvGeTol& tol) const {
    record.clear();
    bool same = true;
    if (!hasSameCarrier(other, same, tol)) return false;

    // [m, l] on this curve, [h, g] on the other; unbounded sides far out.
    KvGeImpInterval thisRange(1e-12), otherRange(1e-12);
    double m, l, h, g;
    KvGePoint3d ps, pe, qs, qe;
    boundsOf(*this, thisRange, m, l, ps, pe);
    boundsOf(other, otherRange, h, g, qs, qe);

    // u, v: the other's ends on this curve; p, q: this curve's ends on the
    // other. Ends that coincide have been snapped onto the exact bounds, so
    // the comparisons below need no tolerance.
    double u, v, p, q;
    mapEndParams(other, same, u, v, tol);
    other.mapEndParams(*this, same, p, q, tol);
    const auto inThis = [&](double x) { return m <= x && x <= l; };
    const auto inOther = [&](double x) { return h <= x && x <= g; };
    // u is the other's end that lies on this curve, the lower one when both do.
    if ((inThis(u) && inThis(v) && v < u) || (!inThis(u) && inThis(v))) std::swap(u, v);

    struct Piece {
        double a, b;  // on this curve
        double c, d;  // on the other
        KvGePoint3d start, end;
    };
    Piece pieces[2];
    int pieceCount = 0;
    double contacts[2][2];
    int contactCount = 0;
    const auto piece = [&](double a, double b, double c, double d, const KvGePoint3d& start,
                           const KvGePoint3d& end) {
        pieces[pieceCount++] = Piece{a, b, c, d, start, end};
    };
    const auto contact = [&](double s, double t) {
        contacts[contactCount][0] = s;
        contacts[contactCount][1] = t;
        ++contactCount;
    };
    // The other's range from one of its points to its start or end, by the
    // sense in which it runs along this curve.
    const auto fromStart = [&](const auto& x, const auto& y) { return same ? x : y; };

    if (u == m && m <= v && v < l) {
        // The other lies on this curve from its start on.
        if (q == h) {
            piece(m, v, h, g, ps, qe);
        } else if (h < q && q < g) {
            // ... and goes on round a closed carrier back into this curve.
            piece(v, l, fromStart(h, q), fromStart(q, g), fromStart(qs, qe), pe);
            if (!other.isClosed(tol)) contact(m, p);
        } else if (q == g) {
            piece(m, v, h, g, ps, qs);
        } else {
            piece(m, v, h, g, ps, fromStart(qe, qs));
        }
    } else if (u == m && v == l) {
        // Ends on ends: the same piece, or two pieces meeting at both ends.
        if (m == -kUnboundedSideMark || l == kUnboundedSideMark ||
            other.isOn(evalPoint((m + l) / 2.0), tol)) {
            piece(m, l, h, g, ps, pe);
        } else {
            contact(m, p);
            contact(l, q);
        }
    } else if (u == m) {
        if (inOther(q))
            piece(m, l, fromStart(h, q), fromStart(q, g), ps, pe);
        else
            contact(m, p);
    } else if (u > m && m <= v && v < l) {
        if (inOther(q)) {
            // The other runs across the seam of a closed carrier.
            piece(m, u, fromStart(p, h), fromStart(g, p), ps, fromStart(qe, qs));
            piece(v, l, fromStart(h, q), fromStart(q, g), fromStart(qs, qe), pe);
        } else {
            piece(u, v, h, g, fromStart(qs, qe), fromStart(qe, qs));
        }
    } else if (u > m && v == l) {
        // The other lies on this curve up to its end.
        if (p == h) {
            piece(u, l, h, g, qe, qs);
        } else if (h < p && p < g) {
            piece(m, u, fromStart(p, h), fromStart(g, p), ps, fromStart(qe, qs));
            if (!other.isClosed(tol)) contact(l, q);
        } else if (p == g) {
            piece(u, l, h, g, qs, qe);
        } else {
            piece(u, l, h, g, fromStart(qs, qe), pe);
        }
    } else if (m < u && u < l) {
        if (inOther(p))
            piece(m, u, fromStart(p, h), fromStart(g, p), ps, fromStart(qe, qs));
        else
            piece(u, l, fromStart(h, q), fromStart(q, g), fromStart(qs, qe), pe);
    } else if (u == l) {
        if (inOther(p))
            piece(m, l, fromStart(p, h), fromStart(g, p), ps, pe);
        else
            contact(l, q);
    } else if ((u < m || u > l) && inOther(p)) {
        // This curve lies on the other.
        piece(m, l, fromStart(p, q), fromStart(q, p), ps, pe);
    }

    // A far side has no point of its own: it keeps the one given before.
    KvGePoint3d lastStart = KvGePoint3d::kOrigin;
    KvGePoint3d lastEnd = KvGePoint3d::kOrigin;
    for (int k = 0; k < pieceCount; ++k) {
        const Piece& pc = pieces[k];
        const KvGePoint3d start = isFar(pc.a) ? lastStart : pc.start;
        const KvGePoint3d end = isFar(pc.b) ? lastEnd : pc.end;
        record.addOverlap(rangeOf(pc.a, pc.b), rangeOf(pc.c, pc.d), start, end, same);
        lastStart = start;
        lastEnd = end;
    }
    for (int k = 0; k < contactCount; ++k) {
        const double s = contacts[k][0];
        record.addPoint(evalPoint(s), s, contacts[k][1], KvGeIntersectionCode::kEndContact,
                        KvGeIntersectionCode::kEndContact, tol.pointTolerance());
    }
    return record.numPoints() > 0 || record.numOverlaps() > 0;
}
