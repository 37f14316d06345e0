/*
 * Implements the straight entities: lines, rays and segments share one origin, one direction that
 * is not normalised and one parameter interval, and the point at t is origin + t * direction. The
 * bounded sides of the interval choose the type code on construction and in set, while the
 * interval setters change only the range. Queries work in that parametrisation, so lengths are
 * divided by the direction's length and projections by its square. Tests that must ignore the
 * bounds build a temporary unbounded carrier first. Methods that change the geometry write their
 * fields first and notify dependents last. Pieces, offsets and projections are new entities,
 * allocated next to this one.
 */
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"

#include <cmath>

#include "kernel/entities/bounds/KvGeImpBoundBlock3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/points/KvGeImpPosition3d.h"
#include "kernel/entities/linear/KvGeLineEvalData.h"
#include "kernel/foundation/KvGeCondition.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint3dArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/extension/KvGeExtensionEntries.h"

namespace {

// Relation name of the link that offset adds between the moved copy and its source.
constexpr const char* kOffsetRelation = "ExactOffsetCurve_Curve";

// Linear codes come in pairs: the 2-D code is one below the 3-D code.
constexpr int twoDCodeOf(int code) noexcept { return code % 2 != 0 ? code - 1 : code; }
// Both helpers leave a code alone that is already of the wanted dimension: 22 and 23 both give 23
// here, and both give 22 above.
constexpr int threeDCodeOf(int code) noexcept { return code % 2 != 0 ? code : code + 1; }

}  // namespace

// ----------------------------------------------------------- construction

int KvGeImpLinearEnt3d::codeFor(bool lowerBounded, bool upperBounded, bool twoD) noexcept {
    // A single bounded side makes a ray whichever side it is. A 2-D code is the even partner with
    // its sign turned: both sides bounded with twoD gives 23, then 22, then -22.
    const int code = lowerBounded ? (upperBounded ? KvGeEntityType::kLineSeg3d
                                                  : KvGeEntityType::kRay3d)
                                  : (upperBounded ? KvGeEntityType::kRay3d
                                                  : KvGeEntityType::kLine3d);
    return twoD ? -twoDCodeOf(code) : code;
}

// A side bounded alone keeps its place here: only the upper side bounded ends at 1, not at 0 as in
// the constructor that takes just the two flags. Origin-and-direction construction depends on
// this, since its upper end is origin + direction.
KvGeImpInterval KvGeImpLinearEnt3d::intervalFor(bool lowerBounded, bool upperBounded) noexcept {
    KvGeImpInterval interval(1e-12);
    if (lowerBounded) interval.setLower(0.0);
    if (upperBounded) interval.setUpper(1.0);
    return interval;
}

KvGeImpLinearEnt3d::KvGeImpLinearEnt3d() noexcept { setEntityType(KvGeEntityType::kLine3d); }

KvGeImpLinearEnt3d::KvGeImpLinearEnt3d(bool lowerBounded, bool upperBounded) noexcept {
    // A single bounded side sits at 0, whichever it is.
    if (lowerBounded && upperBounded)
        mInterval.set(0.0, 1.0);
    else if (lowerBounded)
        mInterval.setLower(0.0);
    else if (upperBounded)
        mInterval.setUpper(0.0);
    // Built without a handle, so the code is always the 3-D one; convertTo2d changes it afterwards
    // where needed.
    setEntityType(codeFor(lowerBounded, upperBounded, false));
}

// The direction is the full difference of the points, which puts start at parameter 0 and end at
// parameter 1 whatever their distance.
KvGeImpLinearEnt3d::KvGeImpLinearEnt3d(const KvGePoint3d& start, const KvGePoint3d& end,
                                       bool lowerBounded, bool upperBounded) noexcept
    : KvGeImpLinearEnt3d(start, end - start, lowerBounded, upperBounded) {}

KvGeImpLinearEnt3d::KvGeImpLinearEnt3d(const KvGePoint3d& origin, const KvGeVector3d& direction,
                                       bool lowerBounded, bool upperBounded) noexcept
    : mOrigin(origin), mDirection(direction), mInterval(intervalFor(lowerBounded, upperBounded)) {
    setEntityType(codeFor(lowerBounded, upperBounded, false));
}

KvGeImpLinearEnt3d::KvGeImpLinearEnt3d(const KvGeImpLinearEnt3d& other) noexcept
    : KvGeImpCurve3d(other), mOrigin(other.mOrigin), mDirection(other.mDirection),
      mInterval(other.mInterval) {}

KvGeImpLinearEnt3d& KvGeImpLinearEnt3d::operator=(const KvGeImpLinearEnt3d& other) {
    copyBase(other);
    mOrigin = other.mOrigin;
    mDirection = other.mDirection;
    mInterval = other.mInterval;
    // Notification comes after all the fields are written, so whoever reacts to it reads the new
    // geometry.
    notifyModified();
    return *this;
}

KvGeImpLinearEnt3d& KvGeImpLinearEnt3d::set(const KvGePoint3d& origin,
                                            const KvGeVector3d& direction, bool lowerBounded,
                                            bool upperBounded) {
    const int current = publicType();
    mOrigin = origin;
    mDirection = direction;
    // The bounds of the former kind have to go first, because the next two lines touch only the
    // sides that are requested.
    mInterval.setUnbounded();
    if (lowerBounded) mInterval.setLower(0.0);
    if (upperBounded) mInterval.setUpper(1.0);
    // A code of the new kind in either dimension stays as it is; otherwise the
    // new kind is written in the dimension of the handle served, so that a
    // 2-D segment never turns into a 3-D one.
    const int code = codeFor(lowerBounded, upperBounded, false);
    // For example, an entity of public code 22 set again as a segment keeps its code, as 22 is the
    // 2-D partner of 23; set as a ray while its stored code is negative, it becomes -26.
    if (current != code && current != twoDCodeOf(code))
        setEntityType(codeFor(lowerBounded, upperBounded, entityType() < 0));
    notifyModified();
    return *this;
}

KvGeImpLinearEnt3d& KvGeImpLinearEnt3d::set(const KvGePoint3d& start, const KvGePoint3d& end,
                                            bool lowerBounded, bool upperBounded) {
    // As in the constructor, the points become origin and difference, so both forms share one path
    // for code, interval and notification.
    return set(start, end - start, lowerBounded, upperBounded);
}

// ------------------------------------------------------- entity interface

bool KvGeImpLinearEnt3d::isKindOf(int code, bool asPublic) const {
    // Public queries answer in the dimension of the stored code, so a 2-D entity is a kLinearEnt2d
    // and not a kLinearEnt3d here. The internal query knows just the one 3-D class code for both
    // dimensions; the casts in isEqualTo and hasSameCarrier rest on it.
    if (asPublic) {
        const int linear = entityType() < 0 ? KvGeEntityType::kLinearEnt2d
                                            : KvGeEntityType::kLinearEnt3d;
        if (code == publicType() || code == linear) return true;
    } else if (code == KvGeEntityType::kLinearEnt3d) {
        return true;
    }
    return KvGeImpCurve3d::isKindOf(code, asPublic);
}

int KvGeImpLinearEnt3d::type(bool asPublic) const {
    return asPublic ? publicType() : KvGeEntityType::kLinearEnt3d;
}

KvGeImpObject* KvGeImpLinearEnt3d::copyNear(const void* neighbour) const {
    return new (KvGeImpLinearEnt3d::allocTag(), neighbour) KvGeImpLinearEnt3d(*this);
}

KvGeImpObject* KvGeImpLinearEnt3d::copy() const { return new KvGeImpLinearEnt3d(*this); }

bool KvGeImpLinearEnt3d::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const {
    // The internal kind is checked before the cast, since other may be an entity of another class.
    if (!other.isKindOf(KvGeEntityType::kLinearEnt3d, false)) return false;
    const auto& that = static_cast<const KvGeImpLinearEnt3d&>(other);
    // Directions are compared as vectors with their lengths, so two entities on the same line with
    // directions (1,0,0) and (2,0,0) are not equal: they run through it at different speeds.
    return that.type(true) == type(true) && mOrigin.isEqualTo(that.mOrigin, tol) &&
           mDirection.isEqualTo(that.mDirection, tol);
}

KvGeImpEntity3d& KvGeImpLinearEnt3d::transformBy(const KvGeMatrix3d& xform) {
    // The interval stays as it is, because scaling goes into the direction: under a scale of 2 a
    // segment over [0, 1] with direction (1,0,0) gets (2,0,0), and each parameter still names the
    // image of its old point.
    mOrigin.transformBy(xform);
    mDirection.transformBy(xform);
    notifyTransformed(xform);
    return *this;
}

KvGeImpEntity3d& KvGeImpLinearEnt3d::translateBy(const KvGeVector3d& v) {
    mOrigin += v;
    // Dependents are told of the move as a matrix, the same form that transformBy hands them.
    notifyTransformed(KvGeMatrix3d::translation(v));
    return *this;
}

bool KvGeImpLinearEnt3d::isOn(const KvGePoint3d& p, const KvGeTol& tol) const {
    return closestPointTo(p, tol).isEqualTo(p, tol);
}

void* KvGeImpLinearEnt3d::createExternalObject() {
    // The entry's parameter is declared as a handle, but it is handed the
    // implementation, which the library only records as its source.
    const auto& self = *reinterpret_cast<const KvGeEntity3d*>(static_cast<const void*>(this));
    return kvGeExtCreateCurveForLinearEnt(self, nullptr);
}

// ---------------------------------------------------------- conversions

void KvGeImpLinearEnt3d::convertTo2d() {
    // The parameter range is kept. A direction with a z part gets shorter, so equal parameter
    // steps then cover less distance. The code goes for example from 23 to -22.
    mOrigin.z = 0.0;
    mDirection.z = 0.0;
    setEntityType(-twoDCodeOf(publicType()));
}

// No coordinate changes: an entity that was 2-D has z = 0 and goes on in that plane, with -22
// turned into 23.
void KvGeImpLinearEnt3d::convertTo3d() { setEntityType(threeDCodeOf(publicType())); }

// ------------------------------------------------------------ intervals

void KvGeImpLinearEnt3d::getIntervalAndEndPoints(KvGeImpInterval& interval, KvGePoint3d& start,
                                                 KvGePoint3d& end) const {
    // The end points are evaluated at the actual bounds, which need not be 0 and 1 after
    // setInterval.
    interval = mInterval;
    if (mInterval.isBoundedBelow()) start = evalPoint(mInterval.lowerBound());
    if (mInterval.isBoundedAbove()) end = evalPoint(mInterval.upperBound());
}

void KvGeImpLinearEnt3d::getInterval(KvGeImpInterval& interval, bool widenBelow,
                                     bool widenAbove) const {
    interval = mInterval;
    if (!widenBelow && !widenAbove) return;
    // A line reaches to infinity on a widened side.
    const bool below = mInterval.isBoundedBelow() && !widenBelow;
    // A side stays bounded only if it was bounded and is not widened: [0, 1] widened above becomes
    // a range from 0 upwards, and a side that was already open stays open.
    const bool above = mInterval.isBoundedAbove() && !widenAbove;
    interval.setUnbounded();
    if (below) interval.setLower(mInterval.lowerBound());
    if (above) interval.setUpper(mInterval.upperBound());
}

// Puts the bounds back to their standard places without moving the origin, so the entity can cover
// another stretch of its carrier: a segment over [2, 5] then runs from origin to origin +
// direction. Which sides are bounded, and so the kind, does not change. The flags have to be read
// before setUnbounded clears them.
void KvGeImpLinearEnt3d::resetInterval() {
    const bool below = mInterval.isBoundedBelow();
    const bool above = mInterval.isBoundedAbove();
    mInterval.setUnbounded();
    if (below && above)
        mInterval.set(0.0, 1.0);
    else if (below)
        mInterval.setLower(0.0);
    else if (above)
        mInterval.setUpper(0.0);
    notifyIntervalChanged();
}

// The caller decides about notification; project passes false for an image it has only just made.
// The type code is not adapted, so an interval with other bounded sides leaves the code of the old
// kind.
void KvGeImpLinearEnt3d::setInterval(const KvGeImpInterval& interval, bool notify) {
    mInterval = interval;
    if (notify) notifyIntervalChanged();
}

// Runs the same point set the other way. A segment keeps its interval and moves its origin: over
// [2, 5] from origin x = 0 along (1,0,0) the origin goes to x = 7, so parameter 2 now gives x = 5
// and parameter 5 gives x = 2. A ray keeps its origin and mirrors its interval instead, and an
// unbounded line needs only the negated direction.
void KvGeImpLinearEnt3d::reverseParam() {
    const bool below = mInterval.isBoundedBelow();
    const bool above = mInterval.isBoundedAbove();
    if (below && above) {
        // The point at s afterwards is the old point at lower + upper - s.
        mOrigin = evalPoint(mInterval.lowerBound() + mInterval.upperBound());
    } else if (below) {
        // The bound is saved before the interval is cleared. A ray from 2 upwards becomes one that
        // ends at -2, and with the negated direction that is the same end point.
        const double lower = mInterval.lowerBound();
        mInterval.setUnbounded();
        mInterval.setUpper(-lower);
    } else if (above) {
        const double upper = mInterval.upperBound();
        mInterval.setUnbounded();
        mInterval.setLower(-upper);
    }
    // Must follow the segment case above, where evalPoint still needs the old direction.
    mDirection.negate();
    notifyModified();
}

// -------------------------------------------------------------- offsets

KvGeImpEntity3d* KvGeImpLinearEnt3d::offset(double distance, const KvGeVector3d& planeNormal,
                                            KvGeDoubleArray* validStarts,
                                            KvGeDoubleArray* validEnds, int,
                                            const KvGeTol& tol) const {
    // Without a direction across the entity there is no side to move to.
    const bool moving = std::fabs(distance) > tol.pointTolerance();
    // With normal (0,0,1) and direction (1,0,0) this is (0,1,0): a positive distance moves to the
    // left as seen against the normal.
    const KvGeVector3d across = planeNormal.crossProduct(mDirection);
    // A distance within tolerance needs no usable normal and gives an unmoved copy. A distance
    // that is not a number compares as not moving, so it has to be refused by the isfinite test.
    if (!std::isfinite(distance) || mDirection.isZeroLength() ||
        (moving && across.isZeroLength()))
        return nullptr;
    auto* moved = static_cast<KvGeImpLinearEnt3d*>(copyNear(this));
    if (!moved) return nullptr;
    // The cross product is made a unit vector, so the shift is as long as the distance says,
    // whatever the lengths of direction and normal.
    if (moving) moved->translateBy(distance * across.normal(kvGeGlobalTol));
    // The link is bookkeeping on this entity: the offset depends on it.
    moved->addLink(const_cast<KvGeImpLinearEnt3d*>(this), kOffsetRelation);
    // A straight offset has no cusps: no valid-interval bookkeeping.
    if (validStarts && validEnds) {
        // The arrays are emptied only when both are given; one passed alone is left as it was.
        validStarts->setLogicalLength(0);
        validEnds->setLogicalLength(0);
    }
    return moved;
}

// ------------------------------------------------------------- predicates

bool KvGeImpLinearEnt3d::isOnParam(double t, const KvGeTol& tol) const {
    // The bounds are compared exactly and the tolerance serves only as a distance in space. With a
    // direction of length 1000, t = 1.0001 lies 0.1 beyond an end at t = 1.
    const bool below = mInterval.isBoundedBelow();
    const bool above = mInterval.isBoundedAbove();
    if ((!below || t >= mInterval.lowerBound()) && (!above || t <= mInterval.upperBound()))
        return true;
    // Just outside a bound still counts when the point is that end point.
    const KvGePoint3d p = evalPoint(t);
    return (below && p.isEqualTo(startPoint(), tol)) || (above && p.isEqualTo(endPoint(), tol));
}

bool KvGeImpLinearEnt3d::isOnWithParam(const KvGePoint3d& point, double& t,
                                       const KvGeTol& tol) const {
    if (!isOn(point, tol)) return false;
    // The parameter is not clamped, so a point accepted just beyond an end can give a t slightly
    // outside the interval. When the point is not on the entity, t keeps its value.
    t = paramOf(point, kvGeGlobalTol);
    return true;
}

double KvGeImpLinearEnt3d::paramOf(const KvGePoint3d& point, const KvGeTol& tol) const {
    int kind = 0;
    if (isDegenerateKind(kind, tol)) return 0.0;
    // Dividing by the squared length undoes the scale of the direction: from origin 0 along
    // (4,0,0), the point (2,3,0) gives 8 / 16 = 0.5. The check above keeps a zero direction from
    // reaching this division.
    return (point - mOrigin).dotProduct(mDirection) / mDirection.dotProduct(mDirection);
}

bool KvGeImpLinearEnt3d::isClosed(const KvGeTol&) const { return false; }

bool KvGeImpLinearEnt3d::isLinear(KvGeImpLinearEnt3d& line, const KvGeTol&) const {
    // The line receives the unbounded carrier with the same origin and direction, so a parameter
    // means the same point on both. It is written through set and keeps its own dimension.
    getLine(line);
    return true;
}

bool KvGeImpLinearEnt3d::isPeriodic(double&) const { return false; }

double KvGeImpLinearEnt3d::length(double from, double to, double) const {
    // The order of the parameters does not matter, the result is never negative, and the interval
    // is not consulted.
    return evalPoint(from).distanceTo(evalPoint(to));
}

double KvGeImpLinearEnt3d::paramAtLength(double datum, double length, bool forward,
                                         double) const {
    const double speed = mDirection.length();
    // Along (4,0,0) from datum 0.5, a length of 2 is half a unit of parameter: 1.0 forward, 0.0
    // backward. The result is not held to the interval, and the direction must not be zero.
    return forward ? datum + length / speed : datum - length / speed;
}

bool KvGeImpLinearEnt3d::isDegenerateEntity(KvGeImpEntity3d*& entity, const KvGeTol& tol) const {
    int kind = 0;
    if (!isDegenerateKind(kind, tol)) {
        entity = nullptr;
        return false;
    }
    // With a direction of no length every parameter gives the origin, so the origin stands for the
    // whole entity. The position is a new object handed out through the argument.
    auto* position = new (KvGeImpPosition3d::allocTag(), this) KvGeImpPosition3d(mOrigin);
    // Recorded as serving a 2-D handle until a handle takes it.
    if (position && entityType() < 0) position->attach2d(nullptr, KvGeEntityType::kPosition2d);
    entity = position;
    return true;
}

bool KvGeImpLinearEnt3d::isDegenerateKind(int& kind, const KvGeTol& tol) const {
    // The tolerance applies to the direction vector, not to the stretch the interval covers. The
    // kind is written only when the answer is true.
    if (!mDirection.isZeroLength(tol)) return false;
    kind = entityType() < 0 ? KvGeEntityType::kPosition2d : KvGeEntityType::kPosition3d;
    return true;
}

bool KvGeImpLinearEnt3d::isWithinInterval(const KvGePoint3d& point, const KvGeTol& tol) const {
    const bool below = mInterval.isBoundedBelow();
    const bool above = mInterval.isBoundedAbove();
    if (!below && !above) return true;
    // Inside the bounds only the place along the carrier counts; the distance of the point from
    // the carrier is not tested here. Beyond a bound the point has to coincide with that end.
    const double t = paramOf(point, tol);
    if (below && t < mInterval.lowerBound()) return point.isEqualTo(startPoint(), tol);
    if (above && t > mInterval.upperBound()) return point.isEqualTo(endPoint(), tol);
    return true;
}

bool KvGeImpLinearEnt3d::hasSameCarrier(const KvGeImpCurve3d& curve, bool& sameDirection,
                                        const KvGeTol& tol) const {
    if (!curve.isKindOf(KvGeEntityType::kLinearEnt3d, false)) return false;
    const auto& that = static_cast<const KvGeImpLinearEnt3d&>(curve);
    if (!mDirection.isParallelTo(that.mDirection, tol)) return false;
    // The bounds are dropped for this test: the other entity may begin anywhere along the carrier,
    // also beyond the ends of this one.
    const KvGeImpLinearEnt3d carrier(mOrigin, mDirection, false, false);
    if (!carrier.isOn(that.mOrigin, tol)) return false;
    // Parallel directions may still be opposed, which the sign of the product tells. The flag is
    // written only when the carriers agree.
    sameDirection = mDirection.dotProduct(that.mDirection) > 0.0;
    return true;
}

// ----------------------------------------------------------------- pieces

void KvGeImpLinearEnt3d::split(double t, KvGeImpCurve3d*& first, KvGeImpCurve3d*& second) const {
    // Both results stay null when the split is refused, so callers have to check them.
    first = second = nullptr;
    const bool below = mInterval.isBoundedBelow();
    const bool above = mInterval.isBoundedAbove();
    const KvGePoint3d p = evalPoint(t);
    // No empty piece: a split at or beyond an end gives none.
    if (below && (t < mInterval.lowerBound() || p.isEqualTo(startPoint(), kvGeGlobalTol))) return;
    if (above && (t > mInterval.upperBound() || p.isEqualTo(endPoint(), kvGeGlobalTol))) return;

    KvGeImpLinearEnt3d* head = nullptr;
    if (below) {
        // Pieces are parametrised afresh: a segment of length 10 over [0, 1], split at 0.3, gives
        // a head with a direction of length 3 and a tail with one of length 7, both over [0, 1].
        head = new (allocTag(), this) KvGeImpLinearEnt3d(startPoint(), p, true, true);
        setPieceType(head, KvGeEntityType::kLineSeg3d, KvGeEntityType::kLineSeg2d);
    } else {
        // A ray running back from p, turned round so that it ends at p.
        head = new (allocTag(), this) KvGeImpLinearEnt3d(p, -mDirection, true, false);
        // The reversal restores the original direction and turns the range from 0 upwards into one
        // up to 0, so the head runs the way of the whole and ends at p with parameter 0.
        if (head) head->reverseParam();
        setPieceType(head, KvGeEntityType::kRay3d, KvGeEntityType::kRay2d);
    }
    KvGeImpLinearEnt3d* tail = nullptr;
    if (above) {
        tail = new (allocTag(), this) KvGeImpLinearEnt3d(p, endPoint(), true, true);
        setPieceType(tail, KvGeEntityType::kLineSeg3d, KvGeEntityType::kLineSeg2d);
    } else {
        // The tail keeps direction and speed but starts at parameter 0, so the old parameter s is
        // s - t on it.
        tail = new (allocTag(), this) KvGeImpLinearEnt3d(p, mDirection, true, false);
        setPieceType(tail, KvGeEntityType::kRay3d, KvGeEntityType::kRay2d);
    }
    first = head;
    second = tail;
}

// ------------------------------------------------------------- evaluation

KvGePoint3d KvGeImpLinearEnt3d::evaluate(double t, int n, KvGeVector3dArray& derivatives) const {
    derivatives.setLogicalLength(n);
    // The array may come out shorter than asked for, so the writes follow its actual length. Entry
    // 0 is the first derivative; the point itself is the return value.
    const int written = derivatives.length();
    if (written > 0) derivatives[0] = mDirection;
    if (written > 1) derivatives[1] = KvGeVector3d::kZero;
    if (written > 2) derivatives[2] = KvGeVector3d::kZero;
    return evalPoint(t);
}

bool KvGeImpLinearEnt3d::area(double, double, double& area, const KvGeTol&) const {
    area = 0.0;
    return true;
}

void KvGeImpLinearEnt3d::projectPointAlong(const KvGeImpPointOnCurve3d& source,
                                           const KvGeImpPlanarEnt&, const KvGeVector3d&,
                                           KvGeImpPointOnCurve3d& pointOnCurve,
                                           const KvGeTol&) const {
    // This entity is the projection of the source's curve and keeps its
    // parametrisation.
    const double t = source.parameter();
    pointOnCurve.setCurve(this);
    pointOnCurve.setParameter(t);
}

void KvGeImpLinearEnt3d::fillEvalRecord(int, CurveEvalRecord& record, bool) const {
    // The record keeps a transformed copy of the line between calls: the first call makes it,
    // later calls with the same record read it instead of this entity. The cast takes stored data
    // to be a KvGeLineEvalData, so a record holding data of another evaluator must not come here.
    auto* data = static_cast<KvGeLineEvalData*>(record.evaluatorData());
    if (!data) {
        data = new (KvGeLineEvalData::allocTag(), this) KvGeLineEvalData;
        if (data) {
            data->line = *this;
            // The transform goes into the cached copy once, so later evaluations do not apply it
            // again.
            if (const KvGeMatrix3d* xform = record.transform()) data->line.transformBy(*xform);
            record.setEvaluatorData(data);
        }
    }
    KvGePoint3d origin = mOrigin;
    KvGeVector3d direction = mDirection;
    if (data) {
        origin = data->line.mOrigin;
        direction = data->line.mDirection;
    } else if (const KvGeMatrix3d* xform = record.transform()) {
        // Without a cache the values are still right, only not kept.
        origin.transformBy(*xform);
        direction.transformBy(*xform);
    }
    // Evaluating the transformed line at the parameter gives the transform of the original point,
    // because the parametrisation goes along with the direction.
    record.setPoint(origin + record.parameter() * direction);
    record.setDerivative(1, direction);
    record.setDerivative(2, KvGeVector3d::kZero);
    record.setDerivative(3, KvGeVector3d::kZero);
}

// ------------------------------------------------------------ own queries

KvGeVector3d KvGeImpLinearEnt3d::direction() const noexcept {
    return mDirection.normal(kvGeGlobalTol);
}

void KvGeImpLinearEnt3d::getLine(KvGeImpLinearEnt3d& line) const {
    line.set(mOrigin, mDirection, false, false);
}

bool KvGeImpLinearEnt3d::isParallelTo(const KvGeImpLinearEnt3d& other,
                                      const KvGeTol& tol) const noexcept {
    return mDirection.isParallelTo(other.mDirection, tol);
}

bool KvGeImpLinearEnt3d::isPerpendicularTo(const KvGeImpLinearEnt3d& other,
                                           const KvGeTol& tol) const noexcept {
    return mDirection.isPerpendicularTo(other.mDirection, tol);
}

bool KvGeImpLinearEnt3d::isColinearTo(const KvGeImpLinearEnt3d& other, const KvGeTol& tol) const {
    // Unbounded, so that the other's origin may lie beyond the ends of this entity.
    const KvGeImpLinearEnt3d carrier(mOrigin, mDirection, false, false);
    return carrier.isOn(other.mOrigin, tol) && isParallelTo(other, tol);
}

// ----------------------------------------------------------- with planes

KvGeImpEntity3d* KvGeImpLinearEnt3d::project(const KvGeImpPlanarEnt& plane,
                                             const KvGeVector3d& direction,
                                             const KvGeTol& tol) const {
    const KvGeVector3d normal = plane.normal();
    KvGePoint3d origin = mOrigin;
    if (!normal.isPerpendicularTo(direction, kvGeGlobalTol)) {
        // The origin slides along the projection direction until it meets the plane; the
        // direction's length cancels out. For the plane z = 0 with normal (0,0,1), origin (1,2,5)
        // and direction (0,0,-1), t is 5 / -1 = -5 and the result is (1,2,0). A direction lying in
        // the plane would make the divisor zero, so the origin then stays where it is.
        const double t = (mOrigin - plane.pointOnPlane()).dotProduct(normal) /
                         direction.dotProduct(normal);
        origin = mOrigin - t * direction;
    }
    // Seen along its own direction the entity is a single point.
    if (direction.isParallelTo(mDirection, tol))
        return new (KvGeImpPosition3d::allocTag(), this) KvGeImpPosition3d(origin);
    // Along a direction in the plane nothing moves; the status form keeps the
    // vector finite there.
    KvGeCondition status = KvGeCondition::kCondOk;
    const KvGeVector3d projected = mDirection.project(normal, direction, kvGeGlobalTol, status);
    // The flags serve to choose the code of the image; the bounds the constructor sets at 0 and 1
    // are replaced below by the actual ones. An entity over [2, 5] would otherwise be projected
    // over the wrong stretch.
    auto* image = new (allocTag(), this) KvGeImpLinearEnt3d(
        origin, projected, mInterval.isBoundedBelow(), mInterval.isBoundedAbove());
    // Projection along a fixed direction is affine: the image keeps the
    // parametrisation, so it covers the same parameter range.
    if (image) image->setInterval(mInterval, false);
    return image;
}

bool KvGeImpLinearEnt3d::isPlanar(KvGeImpPlanarEnt& plane, const KvGeTol&) const {
    // Many planes hold a straight entity; this one comes from whichever perpendicular the vector
    // class picks, so nothing should depend on its orientation about the line.
    plane.set(mOrigin, mDirection.perpendicularVector());
    return true;
}

void KvGeImpLinearEnt3d::getPerpPlane(const KvGePoint3d& point, KvGeImpPlanarEnt& plane) const {
    plane.set(point, mDirection);
}

void KvGeImpLinearEnt3d::getBisector(KvGeImpPlanarEnt& plane) const {
    // The midpoint is taken from both bounds, so the entity has to be bounded on both sides.
    plane.set(midPoint(), mDirection);
}

bool KvGeImpLinearEnt3d::isParallelTo(const KvGeImpPlanarEnt& plane, const KvGeTol& tol) const {
    return plane.isParallelTo(*this, tol);
}

bool KvGeImpLinearEnt3d::isPerpendicularTo(const KvGeImpPlanarEnt& plane,
                                           const KvGeTol& tol) const {
    return plane.isPerpendicularTo(*this, tol);
}

bool KvGeImpLinearEnt3d::isOn(const KvGeImpPlanarEnt& plane, const KvGeTol& tol) const {
    // The copy is made unbounded so that the limits of a bounded plane do not count, and the
    // caller's plane stays untouched.
    KvGeImpPlanarEnt carrier(plane);
    carrier.setUnbounded();
    KvGePoint3d onThis;
    const KvGePoint3d onPlane = carrier.closestPointToCurve(*this, onThis, kvGeGlobalTol);
    // Both tests are needed: a line that crosses the plane also has coinciding closest points, and
    // a parallel one may run at a distance from it.
    return onPlane.isEqualTo(onThis, tol) && isParallelTo(plane, tol);
}

bool KvGeImpLinearEnt3d::intersectWith(const KvGeImpPlanarEnt& plane, KvGePoint3d& point,
                                       const KvGeTol& tol) const {
    return plane.intersectWith(*this, point, tol);
}

// --------------------------------------------------------------- sampling

void KvGeImpLinearEnt3d::samplePoints(double from, double to, double,
                                      KvGeImpPointOnCurve3d& pointOnCurve,
                                      KvGePoint3dArray& points, KvGeDoubleArray& parameters,
                                      KvGeVector3dArray* firstDerivatives,
                                      KvGeVector3dArray* secondDerivatives) const {
    pointOnCurve.setCurve(this);
    constexpr double kFarParameter = 1e6;
    // An infinite end goes to its own side; one that is not a number to the
    // side its place in the range names.
    const auto clip = [this](double t, bool lowIfUndefined) {
        // Finite parameters pass unchanged, even outside the interval. On a ray from 0 upwards,
        // minus infinity becomes 0 and plus infinity becomes 1e6.
        if (std::isfinite(t)) return t;
        const bool low = std::isnan(t) ? lowIfUndefined : t < 0.0;
        if (low ? mInterval.isBoundedBelow() : mInterval.isBoundedAbove())
            return low ? mInterval.lowerBound() : mInterval.upperBound();
        return low ? -kFarParameter : kFarParameter;
    };
    const double ends[2] = {clip(from, true), clip(to, false)};
    points.setLogicalLength(2);
    parameters.setLogicalLength(2);
    if (firstDerivatives) firstDerivatives->setLogicalLength(2);
    if (secondDerivatives) secondDerivatives->setLogicalLength(2);
    // Should an array not reach the length of two, all of them are emptied, so the caller finds
    // either a full result or none.
    if (points.length() != 2 || parameters.length() != 2 ||
        (firstDerivatives && firstDerivatives->length() != 2) ||
        (secondDerivatives && secondDerivatives->length() != 2)) {
        points.setLogicalLength(0);
        parameters.setLogicalLength(0);
        if (firstDerivatives) firstDerivatives->setLogicalLength(0);
        if (secondDerivatives) secondDerivatives->setLogicalLength(0);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        parameters[i] = ends[i];
        points[i] = evalPoint(ends[i]);
        if (firstDerivatives) (*firstDerivatives)[i] = mDirection;
        if (secondDerivatives) (*secondDerivatives)[i] = KvGeVector3d::kZero;
    }
}

// ----------------------------------------------------------- bound blocks

KvGeImpBoundBlock3d& KvGeImpLinearEnt3d::boundBlock(KvGeImpBoundBlock3d& result, int,
                                                    const KvGeImpInterval& range,
                                                    bool oriented) const {
    const double from = range.isBoundedBelow() ? range.lowerBound() : -1e12;
    const double to = range.isBoundedAbove() ? range.upperBound() : 1e12;
    const KvGePoint3d start = evalPoint(from);
    const KvGePoint3d end = evalPoint(to);
    // Both forms write every field of the block; its code stays. An oriented
    // block stands on a bounded end where the range has one: a point of the
    // entity tested from a base 1e12 away loses far more to rounding than
    // the block is thick.
    if (oriented && !range.isBoundedBelow() && range.isBoundedAbove())
        result.set(end, start - end, KvGeVector3d::kZero, KvGeVector3d::kZero);
    else if (oriented)
        result.set(start, end - start, KvGeVector3d::kZero, KvGeVector3d::kZero);
    else
        result.set(start, end);
    return result.expandBy(1e-8);
}

KvGeImpInterval KvGeImpLinearEnt3d::paramRangeOf(const KvGeImpBoundBlock3d& block) const {
    KvGePoint3d base;
    KvGeVector3d d1, d2, d3;
    block.get(base, d1, d2, d3);
    KvGePoint3d closest;
    // The base starts the range and the seven other corners widen it. The corners are enough,
    // since the parameter varies linearly over the block and takes its extremes there.
    const double t0 = closestParamTo(base, closest);
    KvGeImpInterval range(t0, t0);
    const KvGePoint3d corners[7] = {base + d1,      base + d2,      base + d3,          base + d1 + d2,
                                    base + d1 + d3, base + d2 + d3, base + d1 + d2 + d3};
    // Each parameter is clamped to the entity's interval. A block from x = 2 to x = 5 gives [2, 5]
    // on the unbounded x axis, but [1, 1] on a segment over [0, 1], so a result does not prove
    // that block and entity meet.
    for (const KvGePoint3d& corner : corners) range.extendTo(closestParamTo(corner, closest));
    return range;
}
