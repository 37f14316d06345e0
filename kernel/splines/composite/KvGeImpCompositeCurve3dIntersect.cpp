// Intersections of the composite curve: its pieces are met pair by pair,
// and every hit that falls on a joint is told again for the composite as a
// whole, so that a crossing at a joint comes out once and a touch at a
// joint is not taken for a crossing.

#include <cmath>
#include <memory>

#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/intersect/KvGeIntersectionConfiguration.h"
#include "kernel/entities/intersect/KvGeIntersectionRecord.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"

namespace {

namespace Code = KvGeIntersectionCode;

// A parameter range held by value in the work arrays.
struct RangeValue {
    double lo = 0.0, hi = 0.0;
    bool below = false, above = false;

    static RangeValue of(const KvGeImpInterval& r) {
        return {r.lowerBound(), r.upperBound(), r.isBoundedBelow(), r.isBoundedAbove()};
    }
    KvGeImpInterval interval() const {
        KvGeImpInterval r(1e-12);
        if (below && above) r.set(lo, hi);
        else if (below) r.set(true, lo);
        else if (above) r.set(false, hi);
        return r;
    }
};

// One piece of a side: a component, or a copy of it cut to the range.
struct Piece {
    int index = 0;
    const KvGeImpCurve3d* curve = nullptr;
    RangeValue range;
    KvGePoint3d lo, hi;
};

// A hit of two pieces, in their own parameters.
struct PieceHit {
    KvGePoint3d point;
    int indexA = 0, indexB = 0;
    double uA = 0.0, uB = 0.0;
    int codeA = 0, codeB = 0;
    double tol = 0.0;
    bool done = false;
    // The hit this one was merged into at a joint, -1 before that.
    int group = -1;
};

struct PieceOverlap {
    int indexA = 0, indexB = 0;
    RangeValue rangeA, rangeB;
    KvGePoint3d start, end;
    bool sameDirection = true;
};

class PieceArray : public KvGeArray<Piece, PieceArray> {};
class PieceHitArray : public KvGeArray<PieceHit, PieceHitArray> {};
class PieceOverlapArray : public KvGeArray<PieceOverlap, PieceOverlapArray> {};

// A curve met piecewise: a composite's components, or a curve as its one
// piece.
struct Side {
    const KvGeImpCurve3d* curve = nullptr;
    const KvGeImpCompositeCurve3d* composite = nullptr;

    int count() const { return composite ? composite->numCurves() : 1; }
    const KvGeImpCurve3d* at(int i) const { return composite ? composite->curveAt(i) : curve; }
    double global(double u, int i) const {
        return composite ? composite->localToGlobalParam(u, i) : u;
    }
    KvGeImpInterval whole(int i) const {
        KvGeImpInterval r(1e-12);
        at(i)->getInterval(r);
        return r;
    }
};

Side sideOf(const KvGeImpCurve3d& curve) {
    Side side;
    side.curve = &curve;
    if (curve.isKindOf(KvGeEntityType::kCompositeCurve3d, false))
        side.composite = static_cast<const KvGeImpCompositeCurve3d*>(&curve);
    return side;
}

// The pieces over the range, each with its axis-aligned box; the cut ones
// are copies, kept in `owned` until the search ends.
void collectPieces(const Side& side, const KvGeImpInterval& range, const KvGeTol& tol,
                   PieceArray& pieces, KvGePointerArray& owned) {
    if (!side.composite) {
        Piece p;
        p.curve = side.curve;
        p.range = RangeValue::of(range);
        KvGeImpBoundBlock3d block;
        side.curve->boundBlock(block, 3, range, false);
        block.getMinMaxPoints(p.lo, p.hi);
        pieces.append(p);
        return;
    }
    KvGePointerArray invalid;
    side.composite->getInvalidArcs(invalid);
    const KvGeImpCompositeCurve3d::PieceRange found = side.composite->piecesInRange(range, tol);
    for (int i = found.first; i <= found.last; ++i) {
        const KvGeImpCurve3d* component = side.at(i);
        if (invalid.contains(component)) continue;
        const KvGeImpInterval whole = side.whole(i);
        const KvGeImpInterval sub = i == found.first  ? found.firstRange
                                    : i == found.last ? found.lastRange
                                                      : whole;
        Piece p;
        p.index = i;
        p.curve = component;
        p.range = RangeValue::of(sub);
        if (sub != whole) {
            auto* cut = static_cast<KvGeImpCurve3d*>(component->copyNear(side.composite));
            if (!cut) continue;
            if (owned.append(cut) < 0) {
                delete cut;
                continue;
            }
            cut->setInterval(sub, false);
            p.curve = cut;
        }
        KvGeImpBoundBlock3d block;
        component->boundBlock(block, 3, sub, false);
        block.getMinMaxPoints(p.lo, p.hi);
        pieces.append(p);
    }
}

// Undecided counts as meeting: only boxes apart by more than the tolerance
// part the pieces.
bool boxesMeet(const Piece& a, const Piece& b, double tol) {
    for (unsigned k = 0; k < 3; ++k)
        if (a.hi[k] + tol < b.lo[k] || b.hi[k] + tol < a.lo[k]) return false;
    return true;
}

// Where a hit lies on a side: the components before and after it, the same
// one with the same parameter away from a joint.
struct JointSide {
    int before = 0, after = 0;
    double beforeParam = 0.0, afterParam = 0.0;
};

JointSide jointNeighbours(const Side& side, int index, const KvGePoint3d& point, double u,
                          const KvGeTol& tol) {
    JointSide j{index, index, u, u};
    const KvGeImpInterval range = side.whole(index);
    if (!range.isBounded()) return j;
    const double lo = range.lowerBound(), hi = range.upperBound();
    const int n = side.count();
    const KvGeImpCurve3d* c = side.at(index);
    const bool nearerLo = std::fabs(u - lo) < std::fabs(u - hi);
    if (nearerLo && point.isEqualTo(c->evalPoint(lo), tol)) {
        const int prev = index > 0 ? index - 1 : n - 1;
        KvGePoint3d end;
        const KvGeImpInterval prevRange = side.whole(prev);
        if (prevRange.isBoundedAbove() && side.at(prev)->hasEndPoint(end) &&
            end.isEqualTo(c->evalPoint(lo), tol)) {
            j.before = prev;
            j.beforeParam = prevRange.upperBound();
        }
    }
    if (!nearerLo && point.isEqualTo(c->evalPoint(hi), tol)) {
        const int next = index + 1 < n ? index + 1 : 0;
        KvGePoint3d start;
        const KvGeImpInterval nextRange = side.whole(next);
        if (nextRange.isBoundedBelow() && side.at(next)->hasStartPoint(start) &&
            start.isEqualTo(c->evalPoint(hi), tol)) {
            j.after = next;
            j.afterParam = nextRange.lowerBound();
        }
    }
    return j;
}

// A closed single curve is its own neighbour at its seam: the same
// component, at the other end.
bool isJoint(const JointSide& j, double u) {
    return j.before != j.after || j.beforeParam != u || j.afterParam != u;
}

// The first and second derivatives of a component at a parameter.
void derivativesAt(const KvGeImpCurve3d& curve, double u, KvGeVector3d& first,
                   KvGeVector3d& second) {
    KvGeVector3dArray d;
    curve.evaluate(u, 2, d);
    first = d.length() > 0 ? d[0] : KvGeVector3d();
    second = d.length() > 1 ? d[1] : KvGeVector3d();
}

// The piece hits merged into one joint hit, as the side test reads them: S
// is component `own` of one side, `before` and `after` the other side's
// components at the joint.
struct MergedHits {
    const PieceHitArray& hits;
    int group = -1;
    bool ownOnA = true;
    // One curve on both sides: a pair may be stored either way round.
    bool eitherWay = false;
    int own = 0, before = 0, after = 0;

    // S's code against the other side's component from the pair's own hit.
    bool codeAgainst(bool first, int& code) const {
        const int other = first ? before : after;
        for (int k = group; k >= 0 && k < hits.length(); ++k) {
            const PieceHit& h = hits[k];
            if (h.group != group) continue;
            const int onA = ownOnA ? own : other, onB = ownOnA ? other : own;
            if (h.indexA == onA && h.indexB == onB) {
                code = ownOnA ? h.codeA : h.codeB;
                return true;
            }
            if (eitherWay && h.indexA == onB && h.indexB == onA) {
                code = ownOnA ? h.codeB : h.codeA;
                return true;
            }
        }
        return false;
    }
};

// Which side of the other curve's two components at the joint (c1 before,
// c2 after) the arm of s at p lies on: the arm that arrives (incoming) or
// leaves. True for the side the plane normal sees on the left.
bool classifyJointSide(const KvGeImpCurve3d& s, double p, bool incoming,
                       const KvGeImpCurve3d& c1, double p1, const KvGeImpCurve3d& c2, double p2,
                       const MergedHits& merged, const KvGeVector3d& normal, const KvGeTol& tol) {
    KvGeVector3d sFirst, sSecond, first1, second1, first2, second2;
    derivativesAt(s, p, sFirst, sSecond);
    derivativesAt(c1, p1, first1, second1);
    derivativesAt(c2, p2, first2, second2);
    const KvGeVector3d t = incoming ? -sFirst : sFirst;
    const KvGeVector3d away1 = -first1.normal(kvGeGlobalTol);
    const KvGeVector3d away2 = first2.normal(kvGeGlobalTol);
    if (away1.isEqualTo(away2, tol)) {
        // The two components fold back on each other: the arm is told by
        // how much it bends against them.
        double k = 0.0, k1 = 0.0, k2 = 0.0;
        KvGeVector3d ks, kv1, kv2;
        KvGeImpPointOnCurve3d onS(&s, p), on1(&c1, p1), on2(&c2, p2);
        onS.curvatureVector(k, ks);
        on1.curvatureVector(k1, kv1);
        on2.curvatureVector(k2, kv2);
        const bool firstBends = k1 > k2;
        const KvGeVector3d tangent = firstBends ? first1 : first2;
        const KvGeVector3d kv = firstBends ? kv1 : kv2;
        const double kMax = firstBends ? k1 : k2;
        const double kMin = firstBends ? k2 : k1;
        bool side = tangent.crossProduct(kv).dotProduct(normal) > 0.0;
        const bool along = t.isCodirectionalTo(first2, tol);
        if (kv1.dotProduct(kv2) < 0.0 && along) {
            const double c = ks.dotProduct(kv1) > 0.0 ? k1 : k2;
            side = side == (c < k);
        } else if (kv1.dotProduct(kv2) >= 0.0 && along && ks.dotProduct(kv) > 0.0) {
            side = side == (kMax < k || kMin > k);
        }
        return side;
    }
    // The other's component nearer to the arm decides. The search of that
    // pair saw both curves where they meet (a polyline's vertex, say, is
    // told as a whole there); the ends alone are asked only without it.
    const bool first = away1.dotProduct(t) > away2.dotProduct(t);
    int o = 0;
    if (!merged.codeAgainst(first, o)) {
        const KvGeVector3d& of = first ? first1 : first2;
        const KvGeVector3d& os = first ? second1 : second2;
        o = Code::configurationCode(of, os, sFirst, sSecond, normal, tol);
    }
    return o == Code::kTangentBendsLess ||
           (incoming && (o == Code::kCrossingFromRight || o == Code::kOverlapAfterFromLeft)) ||
           (!incoming && (o == Code::kCrossingFromLeft || o == Code::kOverlapBeforeToLeft));
}

// The code on B of a joint hit from its code on A.
int codeOnOther(int codeA, bool sameDirection, bool otherSide) {
    switch (codeA) {
    case Code::kCrossingFromRight: return Code::kCrossingFromLeft;
    case Code::kCrossingFromLeft: return Code::kCrossingFromRight;
    case Code::kOverlapAfterFromLeft:
        return sameDirection ? Code::kOverlapAfterFromRight : Code::kOverlapBeforeToLeft;
    case Code::kOverlapBeforeToLeft:
        return sameDirection ? Code::kOverlapBeforeToRight : Code::kOverlapAfterFromLeft;
    case Code::kOverlapAfterFromRight:
        return sameDirection ? Code::kOverlapAfterFromLeft : Code::kOverlapBeforeToRight;
    case Code::kOverlapBeforeToRight:
        return sameDirection ? Code::kOverlapBeforeToLeft : Code::kOverlapAfterFromRight;
    case Code::kOverlapThrough: return Code::kOverlapThrough;
    default: return otherSide ? Code::kTangentBendsLess : Code::kTangentBendsMore;
    }
}

class PiecewiseSearch {
public:
    PiecewiseSearch(const Side& a, const Side& b, bool selfMode, const KvGeVector3d& normal,
                    const KvGeTol& tol)
        : mA(a), mB(b), mSelf(selfMode), mNormal(normal), mTol(tol) {}
    ~PiecewiseSearch() {
        for (int i = 0; i < mOwned.length(); ++i) delete static_cast<KvGeImpCurve3d*>(mOwned[i]);
    }
    PiecewiseSearch(const PiecewiseSearch&) = delete;
    PiecewiseSearch& operator=(const PiecewiseSearch&) = delete;

    bool run(const KvGeImpInterval& rangeA, const KvGeImpInterval& rangeB,
             KvGeIntersectionRecord& result) {
        collectPieces(mA, rangeA, mTol, mPiecesA, mOwned);
        if (!mSelf) collectPieces(mB, rangeB, mTol, mPiecesB, mOwned);
        const PieceArray& piecesB = mSelf ? mPiecesA : mPiecesB;
        for (int i = 0; i < mPiecesA.length(); ++i)
            for (int j = mSelf ? i : 0; j < piecesB.length(); ++j)
                meetPieces(mPiecesA[i], piecesB[j], mSelf && i == j);
        for (int i = 0; i < mHits.length(); ++i)
            if (!mHits[i].done) classify(i, result);
        for (int i = 0; i < mOverlaps.length(); ++i) {
            const PieceOverlap& o = mOverlaps[i];
            const KvGeImpInterval ra(mA.global(o.rangeA.lo, o.indexA),
                                     mA.global(o.rangeA.hi, o.indexA), 1e-12);
            const KvGeImpInterval rb(mB.global(o.rangeB.lo, o.indexB),
                                     mB.global(o.rangeB.hi, o.indexB), 1e-12);
            result.addOverlap(ra, rb, o.start, o.end, o.sameDirection);
        }
        return result.numPoints() > 0 || result.numOverlaps() > 0;
    }

private:
    void meetPieces(const Piece& pa, const Piece& pb, bool same) {
        if (!boxesMeet(pa, pb, mTol.pointTolerance())) return;
        KvGeIntersectionRecord found;
        if (same)
            pa.curve->selfIntersections(found, mNormal, 0.0, mTol);
        else if (mA.at(pa.index) == mB.at(pb.index))
            mA.at(pa.index)->intersectRanges(pa.range.interval(), pb.range.interval(), mNormal,
                                             found, mTol);
        else
            pa.curve->intersectWith(*pb.curve, mNormal, found, mTol);
        for (int k = 0; k < found.numPoints(); ++k) {
            PieceHit h;
            h.point = found.point(k);
            h.indexA = pa.index;
            h.indexB = pb.index;
            found.parameters(k, h.uA, h.uB);
            found.codes(k, h.codeA, h.codeB);
            h.tol = found.pointTolerance(k);
            mHits.append(h);
        }
        for (int k = 0; k < found.numOverlaps(); ++k) {
            KvGeImpInterval ra(1e-12), rb(1e-12);
            PieceOverlap o;
            found.overlap(k, ra, rb, o.start, o.end, o.sameDirection);
            o.indexA = pa.index;
            o.indexB = pb.index;
            o.rangeA = RangeValue::of(ra);
            o.rangeB = RangeValue::of(rb);
            mOverlaps.append(o);
        }
    }

    // An overlap of A's component with one of B's components at the joint
    // that ends (or begins) along A's component at the point. A hairpin's
    // overlap with itself is no overlap with a third branch through its
    // turn. Of one curve with itself the pair may be stored either way
    // round; the end points run along the stored first component.
    const PieceOverlap* overlapAt(int index, const JointSide& other, const KvGePoint3d& point,
                                  bool ending) const {
        const auto onOther = [&other](int k) { return k == other.before || k == other.after; };
        for (int i = 0; i < mOverlaps.length(); ++i) {
            const PieceOverlap& o = mOverlaps[i];
            if (o.indexA == index && onOther(o.indexB)) {
                if ((ending ? o.end : o.start).isEqualTo(point, mTol)) return &o;
            } else if (mSelf && o.indexB == index && onOther(o.indexA)) {
                const bool atEnd = ending == o.sameDirection;
                if ((atEnd ? o.end : o.start).isEqualTo(point, mTol)) return &o;
            }
        }
        return nullptr;
    }

    void classify(int i, KvGeIntersectionRecord& result) {
        PieceHit h = mHits[i];
        mHits[i].done = true;
        const JointSide ja = jointNeighbours(mA, h.indexA, h.point, h.uA, mTol);
        const JointSide jb = jointNeighbours(mB, h.indexB, h.point, h.uB, mTol);
        const bool atA = isJoint(ja, h.uA), atB = isJoint(jb, h.uB);
        const double gA = mA.global(h.uA, h.indexA), gB = mB.global(h.uB, h.indexB);
        if (!atA && !atB) {
            result.addPoint(h.point, gA, gB, h.codeA, h.codeB, h.tol);
            return;
        }
        // Every other hit between the joint's components at this point is
        // this one again; of one curve with itself, either way round.
        mHits[i].group = i;
        const auto inA = [&ja](int index) { return index == ja.before || index == ja.after; };
        const auto inB = [&jb](int index) { return index == jb.before || index == jb.after; };
        for (int k = i + 1; k < mHits.length(); ++k) {
            PieceHit& other = mHits[k];
            if (other.done || !other.point.isEqualTo(h.point, mTol)) continue;
            if ((inA(other.indexA) && inB(other.indexB)) ||
                (mSelf && inA(other.indexB) && inB(other.indexA))) {
                other.done = true;
                other.group = i;
            }
        }
        // A composite's own joint is no hit of it with itself.
        if (mA.curve == mB.curve && atA && atB && ja.before == jb.before && ja.after == jb.after)
            return;

        const PieceOverlap* before = overlapAt(ja.before, jb, h.point, true);
        const PieceOverlap* after = overlapAt(ja.after, jb, h.point, false);
        const bool same = before ? before->sameDirection : after ? after->sameDirection : true;
        const KvGeImpCurve3d& b1 = *mB.at(jb.before);
        const KvGeImpCurve3d& b2 = *mB.at(jb.after);
        const MergedHits againstB{mHits, i, true, mSelf, ja.before, jb.before, jb.after};
        const bool sideBefore =
            !before && classifyJointSide(*mA.at(ja.before), ja.beforeParam, true, b1,
                                         jb.beforeParam, b2, jb.afterParam, againstB, mNormal,
                                         mTol);
        MergedHits afterAgainstB = againstB;
        afterAgainstB.own = ja.after;
        const bool sideAfter =
            !after && classifyJointSide(*mA.at(ja.after), ja.afterParam, false, b1, jb.beforeParam,
                                        b2, jb.afterParam, afterAgainstB, mNormal, mTol);
        int codeA = 0;
        if (before)
            codeA = after       ? Code::kOverlapThrough
                    : sideAfter ? Code::kOverlapBeforeToLeft
                                : Code::kOverlapBeforeToRight;
        else if (sideBefore)
            codeA = after       ? Code::kOverlapAfterFromLeft
                    : sideAfter ? Code::kTangentBendsLess
                                : Code::kCrossingFromRight;
        else if (after)
            codeA = Code::kOverlapAfterFromRight;
        else
            codeA = sideAfter ? Code::kCrossingFromLeft : Code::kTangentBendsMore;
        bool otherSide = false;
        if (codeA == Code::kTangentBendsLess || codeA == Code::kTangentBendsMore) {
            const MergedHits againstA{mHits, i, false, mSelf, jb.before, ja.before, ja.after};
            otherSide = classifyJointSide(b1, jb.beforeParam, true, *mA.at(ja.before),
                                          ja.beforeParam, *mA.at(ja.after), ja.afterParam,
                                          againstA, mNormal, mTol);
        }
        result.addPoint(h.point, gA, gB, codeA, codeOnOther(codeA, same, otherSide), h.tol);
    }

    const Side mA, mB;
    const bool mSelf;
    const KvGeVector3d mNormal;
    const KvGeTol mTol;
    PieceArray mPiecesA, mPiecesB;
    PieceHitArray mHits;
    PieceOverlapArray mOverlaps;
    KvGePointerArray mOwned;
};

// The normal the codes are seen along: the given one, or the common plane's.
KvGeVector3d searchNormal(const KvGeImpCurve3d& a, const KvGeImpCurve3d& b,
                          const KvGeVector3d& given, const KvGeTol& tol) {
    if (!given.isZeroLength(kvGeGlobalTol)) return given;
    KvGeImpPlanarEnt plane;
    if (a.isCoplanarWith(b, plane, tol)) return plane.normal();
    return given;
}

bool intersectPiecewise(const KvGeImpCurve3d& a, const KvGeImpCurve3d& b,
                        const KvGeImpInterval& rangeA, const KvGeImpInterval& rangeB,
                        const KvGeVector3d& normal, KvGeIntersectionRecord& result,
                        const KvGeTol& tol) {
    result.clear();
    const Side sa = sideOf(a);
    Side sb = sideOf(b);
    // Two composites of the same components are one curve to itself.
    bool sameCurve = &a == &b;
    if (!sameCurve && sa.composite && sb.composite && sa.count() == sb.count()) {
        sameCurve = true;
        for (int i = 0; i < sa.count() && sameCurve; ++i) sameCurve = sa.at(i) == sb.at(i);
        if (sameCurve) sb = sa;
    }
    const bool selfMode = sameCurve && rangeA == rangeB;
    PiecewiseSearch search(sa, sb, selfMode, searchNormal(a, b, normal, tol), tol);
    return search.run(rangeA, rangeB, result);
}

}  // namespace

bool KvGeImpCompositeCurve3d::intersectWith(const KvGeImpCurve3d& curve,
                                            const KvGeVector3d& planeNormal,
                                            KvGeIntersectionRecord& record,
                                            const KvGeTol& tol) const {
    // Asked by the other curve's class the record turns the pairs round
    // itself.
    KvGeImpInterval range(1e-12), other(1e-12);
    getInterval(range);
    curve.getInterval(other);
    return intersectPiecewise(*this, curve, range, other, planeNormal, record, tol);
}

bool KvGeImpCompositeCurve3d::intersectRanges(const KvGeImpInterval& range1,
                                              const KvGeImpInterval& range2,
                                              const KvGeVector3d& planeNormal,
                                              KvGeIntersectionRecord& record,
                                              const KvGeTol& tol) const {
    return intersectPiecewise(*this, *this, range1, range2, planeNormal, record, tol);
}

bool KvGeImpCompositeCurve3d::selfIntersections(KvGeIntersectionRecord& record,
                                                const KvGeVector3d& planeNormal,
                                                double offsetDistance, const KvGeTol& tol) const {
    if (offsetDistance != 0.0)
        return KvGeImpCurve3d::selfIntersections(record, planeNormal, offsetDistance, tol);
    KvGeImpInterval range(1e-12);
    getInterval(range);
    return intersectPiecewise(*this, *this, range, range, planeNormal, record, tol);
}
