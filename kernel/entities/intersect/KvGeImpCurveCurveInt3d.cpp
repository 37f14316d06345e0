/*
 * Finds where two curves meet or overlap and keeps the result until a curve or setting changes.
 * Setting curves goes through relinkCurves, which ties this object to them by dependency links,
 * and reset, which drops the old result. Queries call evaluate first; it lends the curves this
 * object's ranges, lets them fill mResults and restores their intervals. mComputed says that the
 * result holds, and mComputing mutes the notices evaluate itself causes. Other notices from the
 * curves lead back to reset. Swapping and transforming rework the stored result instead of
 * computing it again.
 */
#include "kernel/entities/intersect/KvGeImpCurveCurveInt3d.h"

#include <cmath>
#include <utility>

#include "kernel/entities/curve/KvGeImpCurve3d.h"
#include "kernel/entities/intersect/KvGeIntersectionCodes.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeFinite.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3dArray.h"

// ----------------------------------------------------------- construction

KvGeImpCurveCurveInt3d::KvGeImpCurveCurveInt3d() noexcept {
    // The inner type is the 3-D one also when a 2-D handle owns the object; the handle's own code
    // is given when it attaches.
    setEntityType(KvGeEntityType::kCurveCurveInt3d);
}

KvGeImpCurveCurveInt3d::KvGeImpCurveCurveInt3d(KvGeImpCurve3d* curve1, KvGeImpCurve3d* curve2,
                                               const KvGeImpInterval& range1,
                                               const KvGeImpInterval& range2,
                                               const KvGeVector3d& planeNormal,
                                               const KvGeTol& tol)
    : KvGeImpCurveCurveInt3d() {
    set(curve1, curve2, range1, range2, planeNormal, tol);
}

KvGeImpCurveCurveInt3d::KvGeImpCurveCurveInt3d(KvGeImpCurve3d* curve1, KvGeImpCurve3d* curve2,
                                               const KvGeVector3d& planeNormal,
                                               const KvGeTol& tol)
    : KvGeImpCurveCurveInt3d() {
    set(curve1, curve2, planeNormal, tol);
}

// The default constructor runs first, because the assignment reads the old normal and walks the
// old links and so needs a whole object to start from.
KvGeImpCurveCurveInt3d::KvGeImpCurveCurveInt3d(const KvGeImpCurveCurveInt3d& other)
    : KvGeImpCurveCurveInt3d() {
    *this = other;
}

KvGeImpCurveCurveInt3d& KvGeImpCurveCurveInt3d::operator=(const KvGeImpCurveCurveInt3d& other) {
    // Needed for more than speed: relinkCurves clears mResults, so assigning an object to itself
    // would lose its result.
    if (this == &other) return *this;
    copyBase(other);
    // Must come before the result is copied, since it clears mResults and mComputed.
    relinkCurves(other.mCurve1, other.mCurve2, other.mNormal);
    // The other's result holds only for the curves this one could link.
    const bool sameCurves = mCurve1 == other.mCurve1 && mCurve2 == other.mCurve2;
    // If a curve could not be linked, mResults stays empty and mComputed false.
    if (sameCurves) mResults = other.mResults;
    mRange1 = other.mRange1;
    mRange2 = other.mRange2;
    mComputed = sameCurves && other.mComputed;
    mTol = other.mTol;
    // relinkCurves has notified already, but before the ranges and tolerance were copied; this
    // notice tells of the finished state.
    notifyModified();
    return *this;
}

KvGeImpCurveCurveInt3d::~KvGeImpCurveCurveInt3d() {
    // A local object lets go of its curves while it is whole.
    dissolveLinks();
}

// ---------------------------------------------------------------- setting

KvGeImpCurveCurveInt3d& KvGeImpCurveCurveInt3d::set(KvGeImpCurve3d* curve1,
                                                    KvGeImpCurve3d* curve2,
                                                    const KvGeVector3d& planeNormal,
                                                    const KvGeTol& tol) {
    // Drops the old result, so the ranges and tolerance set below count from the next evaluate on.
    relinkCurves(curve1, curve2, planeNormal);
    // A null curve leaves its old range standing. evaluate does not use it, as it needs both
    // curves, but getRanges still reports it.
    if (mCurve1) mCurve1->getInterval(mRange1);
    if (mCurve2) mCurve2->getInterval(mRange2);
    mTol = tol;
    return *this;
}

KvGeImpCurveCurveInt3d& KvGeImpCurveCurveInt3d::set(KvGeImpCurve3d* curve1,
                                                    KvGeImpCurve3d* curve2,
                                                    const KvGeImpInterval& range1,
                                                    const KvGeImpInterval& range2,
                                                    const KvGeVector3d& planeNormal,
                                                    const KvGeTol& tol) {
    set(curve1, curve2, planeNormal, tol);
    // Overrides the curves' current intervals, which the shorter set has just stored.
    mRange1 = range1;
    mRange2 = range2;
    return *this;
}

// Going from curves A and B to B and C links C, keeps the link to B and then removes the one to A.
// A curve given twice gets one link, because the second test finds the first one's.
void KvGeImpCurveCurveInt3d::relinkCurves(KvGeImpCurve3d* curve1, KvGeImpCurve3d* curve2,
                                          const KvGeVector3d& normal) {
    // The new links come first, so that a curve whose deletion waits on an
    // old link is not let go while it becomes current again. A curve that
    // cannot be linked would send no notices: it is not taken.
    if (curve1 && !hasLink(curve1, kCurveRelation) && !addLink(curve1, kCurveRelation))
        curve1 = nullptr;
    if (curve2 && !hasLink(curve2, kCurveRelation) && !addLink(curve2, kCurveRelation))
        curve2 = nullptr;
    // Every other link under the relation goes, also one left behind by a
    // deleted partner's notice.
    for (;;) {
        // One stale link is found and removed at a time, and the walk then starts again from the
        // first, so that no link is followed after its removal.
        KvGeImpObject* stale = nullptr;
        for (DependencyLink* link = firstLink(kCurveRelation); link && !stale;
             link = nextLink(link, kCurveRelation)) {
            // Links in which this object stands second are left alone.
            if (link->first() == this && link->second() != curve1 && link->second() != curve2)
                stale = link->second();
        }
        // A link that cannot be removed ends the loop, which would otherwise find the same one for
        // ever.
        if (!stale || !removeLink(stale, kCurveRelation)) break;
    }
    mCurve1 = curve1;
    mCurve2 = curve2;
    // onPartnerModified ignores notices while this is true, and those of the new curves must
    // count.
    mComputing = false;
    reset(normal);
    notifyModified();
}

// Puts the object back to not computed. A given normal is stored as it is; a zero one asks for a
// fresh derivation from the curves.
void KvGeImpCurveCurveInt3d::reset(const KvGeVector3d& normal) {
    if (normal.isZeroLength(kvGeGlobalTol)) {
        const KvGeVector3d before = mNormal;
        // planeNormal derives a normal only while the stored one is zero, so the old one has to go
        // first.
        mNormal = KvGeVector3d::kZero;
        planeNormal();
        // A plane's normal may come out either way round; the former side is kept. With (0,0,1)
        // before and (0,0,-1) derived, the product is -1 and the normal is turned back to (0,0,1).
        // A former zero normal gives 0 and changes nothing.
        if (mNormal.dotProduct(before) < 0.0) mNormal.negate();
    } else {
        mNormal = normal;
    }
    mResults.clear();
    mComputed = false;
}

KvGeImpCurveCurveInt3d& KvGeImpCurveCurveInt3d::swapCurves() {
    // Before a computation there is nothing to exchange. After one, mComputed stays true, since
    // the same curves still meet in the same places.
    if (mComputed) rebuildResults(nullptr, true);
    std::swap(mCurve1, mCurve2);
    std::swap(mRange1, mRange2);
    notifyModified();
    return *this;
}

// Makes a new record from the stored one, with positions moved by xform if given and the two
// curves' entries exchanged if asked. It does not compute, so callers see to it that mResults is
// up to date.
void KvGeImpCurveCurveInt3d::rebuildResults(const KvGeMatrix3d* xform, bool exchangeRoles) {
    const auto moved = [xform](KvGePoint3d p) { return xform ? p.transformBy(*xform) : p; };
    KvGeIntersectionRecord rebuilt;
    for (int i = 0; i < mResults.numPoints(); ++i) {
        double p1, p2;
        int c1, c2;
        mResults.parameters(i, p1, p2);
        mResults.codes(i, c1, c2);
        // A meeting at parameter 2 on curve 1 and 5 on curve 2 becomes 5 and 2, and its codes
        // change places likewise.
        if (exchangeRoles) {
            std::swap(p1, p2);
            std::swap(c1, c2);
        }
        // Only the position goes through the transform; parameters, codes and tolerance are
        // carried over.
        rebuilt.addPoint(moved(mResults.point(i)), p1, p2, c1, c2, mResults.pointTolerance(i));
    }
    // The overlaps go with the points: the first end stays the one met first
    // along curve 1, which for curves running opposite ways is the other.
    for (int j = 0; j < mResults.numOverlaps(); ++j) {
        KvGeImpInterval r1(1e-12), r2(1e-12);
        KvGePoint3d e1, e2;
        bool same = true;
        // Say r1 is [0,4] and r2 is [6,10], running opposite ways: e1 lies at 0 on curve 1 and at
        // 10 on curve 2. After the exchange [6,10] comes first, and its start at 6 is e2, so the
        // ends change places too.
        mResults.overlap(j, r1, r2, e1, e2, same);
        e1 = moved(e1);
        e2 = moved(e2);
        if (exchangeRoles)
            rebuilt.addOverlap(r2, r1, same ? e1 : e2, same ? e2 : e1, same);
        else
            rebuilt.addOverlap(r1, r2, e1, e2, same);
    }
    // Replaced only now, because both loops read from mResults.
    mResults = rebuilt;
}

// ---------------------------------------------------------------- queries

void KvGeImpCurveCurveInt3d::getRanges(KvGeImpInterval& range1, KvGeImpInterval& range2) const {
    range1 = mRange1;
    range2 = mRange2;
}

KvGeVector3d KvGeImpCurveCurveInt3d::planeNormal() {
    // Zero means not known yet, so a failed derivation is tried again at the next call. If a curve
    // is missing, no common plane is looked for and the normal of a default plane is taken.
    if (mNormal.isZeroLength(kvGeGlobalTol)) {
        KvGeImpPlanarEnt plane;
        // Curves in no one plane keep the zero normal, and so do curves
        // whose plane is no plane (a curve of points that are not numbers).
        if (!mCurve1 || !mCurve2 || mCurve1->isCoplanarWith(*mCurve2, plane, mTol)) {
            const KvGeVector3d normal = plane.normal();
            if (kvGeIsFinite(normal)) mNormal = normal;
        }
    }
    return mNormal;
}

void KvGeImpCurveCurveInt3d::evaluate() {
    // Without both curves mComputed stays false and mResults is empty, so the queries report
    // nothing found.
    if (!mCurve1 || !mCurve2 || mComputed) return;
    KvGeImpInterval saved1(1e-12), saved2(1e-12);
    mCurve1->getInterval(saved1);
    mCurve2->getInterval(saved2);
    // The curves' own interval notices meanwhile are this computation's.
    mComputing = true;
    if (mCurve1 == mCurve2) {
        // One curve cannot hold two intervals at once. Equal ranges are a search for
        // self-intersections within that range; different ones are passed to the curve as
        // arguments instead of being set on it.
        if (mRange1 == mRange2) {
            mCurve1->setInterval(mRange1, true);
            mCurve1->selfIntersections(mResults, mNormal, 0.0, mTol);
            // Tested again because a deletion notice is not muted by mComputing and may have
            // cleared the pointer meanwhile.
            if (mCurve1) mCurve1->setInterval(saved1, true);
        } else {
            mCurve1->intersectRanges(mRange1, mRange2, mNormal, mResults, mTol);
        }
    } else {
        mCurve1->setInterval(mRange1, true);
        mCurve2->setInterval(mRange2, true);
        mCurve1->intersectWith(*mCurve2, mNormal, mResults, mTol);
        if (mCurve1) mCurve1->setInterval(saved1, true);
        if (mCurve2) mCurve2->setInterval(saved2, true);
    }
    // An empty result is stored as well, so curves that do not meet are not computed again.
    // mComputing is cleared only after the intervals are restored; their notices would otherwise
    // reset what was just found.
    mComputed = true;
    mComputing = false;
}

int KvGeImpCurveCurveInt3d::intersectionCount() {
    evaluate();
    return mResults.numPoints();
}

KvGePoint3d KvGeImpCurveCurveInt3d::intersectionPoint(int i) {
    evaluate();
    // The index is checked after evaluate, since the count is not known before.
    return hasPoint(i) ? mResults.point(i) : KvGePoint3d::kOrigin;
}

void KvGeImpCurveCurveInt3d::intersectionParameters(int i, double& param1, double& param2) {
    evaluate();
    if (hasPoint(i)) mResults.parameters(i, param1, param2);
}

void KvGeImpCurveCurveInt3d::intersectionConfigurations(int i, int& code1, int& code2) {
    evaluate();
    if (hasPoint(i)) mResults.codes(i, code1, code2);
}

double KvGeImpCurveCurveInt3d::intersectionTolerance(int i) {
    evaluate();
    return hasPoint(i) ? mResults.pointTolerance(i) : 0.0;
}

// Looks at the code on curve 1 alone. Both codes start at 0 and stay so for an index out of range.
bool KvGeImpCurveCurveInt3d::isTangential(int i) {
    int code1 = 0;
    int code2 = 0;
    intersectionConfigurations(i, code1, code2);
    return code1 == KvGeIntersectionCode::kTangentBendsLess ||
           code1 == KvGeIntersectionCode::kTangentBendsMore;
}

bool KvGeImpCurveCurveInt3d::isTransversal(int i) {
    int code1 = 0;
    int code2 = 0;
    intersectionConfigurations(i, code1, code2);
    return code1 == KvGeIntersectionCode::kCrossingFromRight ||
           code1 == KvGeIntersectionCode::kCrossingFromLeft;
}

void KvGeImpCurveCurveInt3d::getPointOnCurve1(int i, KvGeImpPointOnCurve3d& pointOnCurve) {
    pointOnCurveAt(i, false, pointOnCurve);
}

void KvGeImpCurveCurveInt3d::getPointOnCurve2(int i, KvGeImpPointOnCurve3d& pointOnCurve) {
    pointOnCurveAt(i, true, pointOnCurve);
}

// An index out of range still moves the point onto the curve, at parameter 0, because p1 and p2
// keep their starting values.
void KvGeImpCurveCurveInt3d::pointOnCurveAt(int i, bool onSecond,
                                            KvGeImpPointOnCurve3d& pointOnCurve) {
    KvGeImpCurve3d* curve = onSecond ? mCurve2 : mCurve1;
    if (!curve) return;
    double p1 = 0.0;
    double p2 = 0.0;
    intersectionParameters(i, p1, p2);
    // The curve is set first, since the parameter is one of that curve.
    pointOnCurve.setCurve(curve);
    pointOnCurve.setParameter(onSecond ? p2 : p1);
}

// Fills parallel arrays: entry i of each belongs to intersection i. Their old contents are dropped
// even when nothing is found.
void KvGeImpCurveCurveInt3d::getResults(KvGePoint3dArray& points, KvGeDoubleArray& params1,
                                        KvGeDoubleArray& params2, KvGeIntArray& codes1,
                                        KvGeIntArray& codes2, KvGeDoubleArray& tolerances) {
    points.setLogicalLength(0);
    params1.setLogicalLength(0);
    params2.setLogicalLength(0);
    codes1.setLogicalLength(0);
    codes2.setLogicalLength(0);
    tolerances.setLogicalLength(0);
    evaluate();
    for (int i = 0; i < mResults.numPoints(); ++i) {
        double p1, p2;
        int c1, c2;
        mResults.parameters(i, p1, p2);
        mResults.codes(i, c1, c2);
        points.append(mResults.point(i));
        params1.append(p1);
        params2.append(p2);
        codes1.append(c1);
        codes2.append(c2);
        tolerances.append(mResults.pointTolerance(i));
    }
}

int KvGeImpCurveCurveInt3d::overlapCount() {
    evaluate();
    return mResults.numOverlaps();
}

void KvGeImpCurveCurveInt3d::overlapRanges(int i, KvGeImpInterval& range1, KvGeImpInterval& range2,
                                           KvGePoint3d& start, KvGePoint3d& end,
                                           bool& sameDirection) {
    evaluate();
    // Otherwise all five output arguments keep the caller's values.
    if (i >= 0 && i < mResults.numOverlaps())
        mResults.overlap(i, range1, range2, start, end, sameDirection);
}

void KvGeImpCurveCurveInt3d::overlapRanges(int i, KvGeImpInterval* range1,
                                           KvGeImpInterval* range2) {
    // These starting values reach the caller when the index is out of range, unlike in the longer
    // form above. The end points and direction are read but not passed on.
    KvGeImpInterval r1(1e-12), r2(1e-12);
    KvGePoint3d start, end;
    bool same = true;
    overlapRanges(i, r1, r2, start, end, same);
    if (range1) *range1 = r1;
    if (range2) *range2 = r2;
}

bool KvGeImpCurveCurveInt3d::firstOverlapSameDirection() {
    // The count also starts the computation if one is due.
    if (overlapCount() == 0) return true;
    KvGeImpInterval r1(1e-12), r2(1e-12);
    KvGePoint3d start, end;
    bool same = true;
    overlapRanges(0, r1, r2, start, end, same);
    return same;
}

// ------------------------------------------------------- entity interface

bool KvGeImpCurveCurveInt3d::isKindOf(int code, bool asPublic) const {
    // The public question is answered with the owning handle's type, the inner one with the 3-D
    // type whichever handle owns the object.
    if (asPublic ? code == type(true) : code == KvGeEntityType::kCurveCurveInt3d) return true;
    return KvGeImpEntity3d::isKindOf(code, asPublic);
}

int KvGeImpCurveCurveInt3d::type(bool asPublic) const {
    return asPublic ? publicType() : KvGeEntityType::kCurveCurveInt3d;
}

// The copy refers to the same curves, not to copies of them, and links itself to them on its own
// account.
KvGeImpObject* KvGeImpCurveCurveInt3d::copyNear(const void* neighbour) const {
    return new (allocTag(), neighbour) KvGeImpCurveCurveInt3d(*this);
}

KvGeImpObject* KvGeImpCurveCurveInt3d::copy() const { return new KvGeImpCurveCurveInt3d(*this); }

// Compares the curves in order, so A with B does not equal B with A unless the curves are equal
// themselves. Ranges, normal and both tolerances play no part.
bool KvGeImpCurveCurveInt3d::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol&) const {
    if (!mCurve1 || !mCurve2) return false;
    // The inner kind is checked before the cast below, which does no checking of its own.
    if (other.type(true) != type(true) ||
        !other.isKindOf(KvGeEntityType::kCurveCurveInt3d, false))
        return false;
    const auto& that = static_cast<const KvGeImpCurveCurveInt3d&>(other);
    // An object whose curves are gone equals nothing.
    if (!that.mCurve1 || !that.mCurve2) return false;
    return mCurve1->isEqualTo(*that.mCurve1, kvGeGlobalTol) &&
           mCurve2->isEqualTo(*that.mCurve2, kvGeGlobalTol);
}

KvGeImpEntity3d& KvGeImpCurveCurveInt3d::transformBy(const KvGeMatrix3d& xform) {
    // The result must exist before it can be moved; the curves themselves are not transformed
    // here.
    evaluate();
    rebuildResults(&xform, false);
    mNormal.transformBy(xform);
    notifyTransformed(xform);
    return *this;
}

bool KvGeImpCurveCurveInt3d::isOn(const KvGePoint3d& p, const KvGeTol& tol) const {
    // Computing the result on demand is bookkeeping, not a change.
    auto& self = const_cast<KvGeImpCurveCurveInt3d&>(*this);
    self.evaluate();
    for (int i = 0; i < mResults.numPoints(); ++i)
        if (mResults.point(i).isEqualTo(p, tol)) return true;
    // An overlap has no list of points to compare with. Where one exists, a point lying on both
    // curves is taken as part of the intersection.
    return mResults.numOverlaps() > 0 && mCurve1 && mCurve2 && mCurve1->isOn(p, tol) &&
           mCurve2->isOn(p, tol);
}

// ---------------------------------------------------------------- notices

bool KvGeImpCurveCurveInt3d::isCurrentLink(const DependencyLink* link) const noexcept {
    // The partner is whichever end is not this object. Links left from former curves match neither
    // pointer, so their notices are ignored.
    const KvGeImpObject* partner = link->first() == this ? link->second() : link->first();
    return partner && (partner == mCurve1 || partner == mCurve2);
}

void KvGeImpCurveCurveInt3d::onPartnerModified(const DependencyLink* link) {
    // Without the first test, the interval changes made by evaluate would clear mResults while it
    // is being filled.
    if (mComputing || !isCurrentLink(link)) return;
    // A changed curve may lie in another plane, so the normal is derived again, keeping its side.
    reset(KvGeVector3d::kZero);
}

void KvGeImpCurveCurveInt3d::onPartnerIntervalChanged(const DependencyLink* link) {
    // Treated as a change of the curve: the result goes, while mRange1 and mRange2 stay as set.
    onPartnerModified(link);
}

void KvGeImpCurveCurveInt3d::onPartnerTransformed(const DependencyLink* link,
                                                  const KvGeMatrix3d& xform) {
    if (!isCurrentLink(link)) return;
    KvGeVector3d moved = mNormal;
    // The result is dropped rather than moved, since the notice tells of one curve and the other
    // may have stayed where it was.
    reset(moved.transformBy(xform));
}

void KvGeImpCurveCurveInt3d::onPartnerDeleted(const DependencyLink* link) {
    if (!isCurrentLink(link)) return;
    // Both pointers go, as one curve alone has no intersection; the survivor's link stays until
    // the next relinkCurves, and its notices no longer count. They must be null before reset,
    // whose search for a common plane would otherwise use the deleted curve.
    mCurve1 = nullptr;
    mCurve2 = nullptr;
    reset(KvGeVector3d::kZero);
}
