/*
 * Represents a plane by an origin and two axes of any length and angle, with up to four parameter
 * bounds, and answers evaluation, parameter, distance, parallelism and boundary queries from them.
 * The setters write the whole frame and envelope first and notify last, so that whoever is told
 * sees the finished state. The normal is not stored: it is worked out from the axes and the
 * reversed flag at each call. Evaluation goes through a record, where fillEvalRecord caches the
 * transformed frame and recordFrame reads it back.
 */
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"

#include <cmath>

#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/foundation/KvGeImpInterval.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/extension/KvGeExtensionEntries.h"

KvGePlaneEvalData::~KvGePlaneEvalData() = default;

namespace {

// Edges take the parameter interval's own tolerance.
constexpr double kIntervalTol = 1e-12;

}  // namespace

// ---------------------------------------------------------------- construction

KvGeImpPlanarEnt::KvGeImpPlanarEnt() noexcept : KvGeImpSurface(false) {
    // The member initialisers already supply the XY frame and an empty envelope, so only the type
    // code is left to set.
    setEntityType(KvGeEntityType::kPlane);
}

KvGeImpPlanarEnt::KvGeImpPlanarEnt(bool bounded) noexcept : KvGeImpSurface(false) {
    setBounded(bounded);
}

KvGeImpPlanarEnt::KvGeImpPlanarEnt(const KvGePoint3d& pntU, const KvGePoint3d& origin,
                                   const KvGePoint3d& pntV, bool bounded) noexcept
    : KvGeImpSurface(false) {
    // For the points (2, 0, 0), (0, 0, 0) and (0, 3, 0) the axes become (2, 0, 0) and (0, 3, 0),
    // so u = 1 lands on the first point and v = 1 on the third.
    setFrame(origin, pntU - origin, pntV - origin);
    setBounded(bounded);
}

KvGeImpPlanarEnt::KvGeImpPlanarEnt(const KvGePoint3d& origin, const KvGeVector3d& uAxis,
                                   const KvGeVector3d& vAxis, bool bounded) noexcept
    : KvGeImpSurface(false) {
    setFrame(origin, uAxis, vAxis);
    setBounded(bounded);
}

KvGeImpPlanarEnt::KvGeImpPlanarEnt(const KvGePoint3d& point, const KvGeVector3d& normal)
    : KvGeImpSurface(false) {
    set(point, normal);
}

KvGeImpPlanarEnt::KvGeImpPlanarEnt(double a, double b, double c, double d)
    : KvGeImpSurface(false) {
    set(a, b, c, d);
}

KvGeImpPlanarEnt::KvGeImpPlanarEnt(const KvGeImpPlanarEnt& other) noexcept
    : KvGeImpSurface(other),
      mEnvelopeFlags(other.mEnvelopeFlags),
      mULower(other.mULower),
      mUUpper(other.mUUpper),
      mVLower(other.mVLower),
      mVUpper(other.mVUpper),
      mOrigin(other.mOrigin),
      mVAxis(other.mVAxis),
      mUAxis(other.mUAxis) {}

KvGeImpPlanarEnt& KvGeImpPlanarEnt::operator=(const KvGeImpPlanarEnt& other) {
    // Self-assignment returns before notifyModified, so no change is announced when nothing has
    // changed.
    if (this == &other) return *this;
    KvGeImpSurface::operator=(other);
    // The envelope travels too: an assigned entity equals its source.
    copyEnvelope(other);
    mOrigin = other.mOrigin;
    mUAxis = other.mUAxis;
    mVAxis = other.mVAxis;
    notifyModified();
    return *this;
}

KvGeImpPlanarEnt::~KvGeImpPlanarEnt() = default;

void KvGeImpPlanarEnt::setFrame(const KvGePoint3d& origin, const KvGeVector3d& uAxis,
                                const KvGeVector3d& vAxis) noexcept {
    mOrigin = origin;
    mUAxis = uAxis;
    mVAxis = vAxis;
}

void KvGeImpPlanarEnt::setBounded(bool bounded) noexcept {
    if (bounded) {
        // With bounds [0, 1] the region's corners are the origin, origin + uAxis, origin + vAxis
        // and origin + uAxis + vAxis; its size therefore comes from the lengths of the axes.
        mEnvelopeFlags = kEnvelopeBits;
        mULower = 0.0;
        mUUpper = 1.0;
        mVLower = 0.0;
        mVUpper = 1.0;
        setEntityType(KvGeEntityType::kBoundedPlane);
    } else {
        // The old bound values stay behind but have no effect: getEnvelope and isInsideEnvelope
        // look at the bits before they use a bound.
        mEnvelopeFlags = 0;
        setEntityType(KvGeEntityType::kPlane);
    }
}

void KvGeImpPlanarEnt::copyEnvelope(const KvGeImpPlanarEnt& other) noexcept {
    mEnvelopeFlags = other.mEnvelopeFlags;
    mULower = other.mULower;
    mUUpper = other.mUUpper;
    mVLower = other.mVLower;
    mVUpper = other.mVUpper;
}

// --------------------------------------------------------------------- setters

KvGeImpPlanarEnt& KvGeImpPlanarEnt::set(const KvGePoint3d& pntU, const KvGePoint3d& origin,
                                        const KvGePoint3d& pntV, bool bounded) {
    KvGeVector3d vAxis = pntV - origin;
    // With the reversed flag set, normal() negates uAxis × vAxis. Negating one axis here cancels
    // that, so the normal comes out along (pntU − origin) × (pntV − origin) either way.
    if (isNormalReversed()) vAxis.negate();
    setFrame(origin, pntU - origin, vAxis);
    setBounded(bounded);
    notifyModified();
    return *this;
}

KvGeImpPlanarEnt& KvGeImpPlanarEnt::set(const KvGePoint3d& origin, const KvGeVector3d& uAxis,
                                        const KvGeVector3d& vAxis, bool bounded) {
    setFrame(origin, uAxis, vAxis);
    setBounded(bounded);
    notifyModified();
    return *this;
}

KvGeImpPlanarEnt& KvGeImpPlanarEnt::set(const KvGePoint3d& point, const KvGeVector3d& normal) {
    const KvGeVector3d uAxis = normal.perpendicularVector().normal(kvGeGlobalTol);
    // Taking normal × uAxis, in this order, makes uAxis × vAxis point along the normal: with
    // normal (0, 0, 1) and uAxis (1, 0, 0), vAxis is (0, 1, 0). Both axes are brought to unit
    // length, so the given normal may have another length.
    KvGeVector3d vAxis = normal.crossProduct(uAxis).normal(kvGeGlobalTol);
    if (isNormalReversed()) vAxis.negate();
    setFrame(point, uAxis, vAxis);
    setBounded(false);
    notifyModified();
    return *this;
}

KvGeImpPlanarEnt& KvGeImpPlanarEnt::set(double a, double b, double c, double d) {
    // Dividing by the length makes any positive multiple of the coefficients give the same frame.
    // For 0, 0, 2, −6 the length is 2, the unit normal (0, 0, 1) and the origin (0, 0, 3), which
    // is the plane's nearest point to the world origin. The first three coefficients must not all
    // be zero, since the length is a divisor.
    const double len = std::sqrt(a * a + b * b + c * c);
    const KvGeVector3d n = KvGeVector3d(a, b, c) / len;
    const KvGePoint3d origin = KvGePoint3d::kOrigin - n * (d / len);
    const KvGeVector3d uAxis = n.perpendicularVector();
    KvGeVector3d vAxis = n.crossProduct(uAxis);
    if (isNormalReversed()) vAxis.negate();
    setFrame(origin, uAxis, vAxis);
    setBounded(false);
    notifyModified();
    return *this;
}

KvGeImpPlanarEnt& KvGeImpPlanarEnt::setUnbounded() {
    // Unlike setBounded(false), this clears the bits without touching the type code, so an entity
    // made as a bounded plane keeps that type.
    mEnvelopeFlags = static_cast<std::uint16_t>(mEnvelopeFlags & ~kEnvelopeBits);
    notifyModified();
    return *this;
}

// ------------------------------------------------------ object and entity part

bool KvGeImpPlanarEnt::isKindOf(int code, bool asPublic) const {
    // The family code matches in both views, while the specific plane or bounded plane code is
    // compared here only when the caller asks for the public view.
    if (code == KvGeEntityType::kPlanarEnt) return true;
    if (asPublic && code == publicType()) return true;
    return KvGeImpSurface::isKindOf(code, asPublic);
}

int KvGeImpPlanarEnt::type(bool asPublic) const {
    return asPublic ? publicType() : KvGeEntityType::kPlanarEnt;
}

KvGeImpObject* KvGeImpPlanarEnt::copyNear(const void* neighbour) const {
    return new (KvGeImpPlanarEnt::allocTag(), neighbour) KvGeImpPlanarEnt(*this);
}

KvGeImpObject* KvGeImpPlanarEnt::copy() const { return new KvGeImpPlanarEnt(*this); }

bool KvGeImpPlanarEnt::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const {
    if (!KvGeImpSurface::isEqualTo(other, tol)) return false;
    if (&other == this) return true;
    // The cast below is valid only for a planar entity, so the kind is checked first. What is
    // compared is the frame, not the set of points: the same plane described by other axes counts
    // as different.
    if (!other.isKindOf(KvGeEntityType::kPlanarEnt, false)) return false;
    const auto& plane = static_cast<const KvGeImpPlanarEnt&>(other);
    return mOrigin.isEqualTo(plane.mOrigin, tol) && mUAxis.isEqualTo(plane.mUAxis, tol) &&
           mVAxis.isEqualTo(plane.mVAxis, tol);
}

KvGeImpEntity3d& KvGeImpPlanarEnt::transformBy(const KvGeMatrix3d& xform) {
    mOrigin.transformBy(xform);
    mUAxis.transformBy(xform);
    mVAxis.transformBy(xform);
    // A mirroring turns uAxis × vAxis against the image of the normal.
    flipNormalIfMirrored(xform);
    notifyTransformed(xform);
    return *this;
}

KvGeImpEntity3d& KvGeImpPlanarEnt::translateBy(const KvGeVector3d& v) {
    // The axes are directions and stay as they are. The shift is passed on as a matrix, so
    // partners receive the same kind of notice as from transformBy.
    mOrigin += v;
    notifyTransformed(KvGeMatrix3d::translation(v));
    return *this;
}

void* KvGeImpPlanarEnt::createExternalObject() { return kvGeExtCreateSurfaceForPlanarEnt(*this); }

// ---------------------------------------------------------------- surface part

KvGePoint2d KvGeImpPlanarEnt::paramOf(const KvGePoint3d& point, const KvGeTol&) const {
    // Coordinates along oblique axes: each axis is measured against the
    // in-plane perpendicular of the other, so the normal component drops out.
    const KvGeVector3d n = mUAxis.crossProduct(mVAxis);
    const KvGeVector3d w = point - mOrigin;
    // Take the origin at zero, uAxis (2, 0, 0), vAxis (1, 1, 0) and the point (3, 1, 5). Then n is
    // (0, 0, 2), acrossV is (−2, 2, 0) and u = −4 / −4 = 1; acrossU is (0, 4, 0) and v = 4 / 4 =
    // 1. The foot is uAxis + vAxis = (3, 1, 0), and the height 5 has no influence. The axes must
    // not be parallel, or both divisors are zero.
    const KvGeVector3d acrossV = n.crossProduct(mVAxis);
    const KvGeVector3d acrossU = n.crossProduct(mUAxis);
    return KvGePoint2d(acrossV.dotProduct(w) / acrossV.dotProduct(mUAxis),
                       acrossU.dotProduct(w) / acrossU.dotProduct(mVAxis));
}

bool KvGeImpPlanarEnt::setBoundaryLines(KvGeImpLinearEnt3d* (&lines)[4]) const {
    KvGeImpInterval uRange(kIntervalTol);
    KvGeImpInterval vRange(kIntervalTol);
    getEnvelope(uRange, vRange);
    const bool uBelow = (mEnvelopeFlags & kULowerBounded) != 0;
    const bool uAbove = (mEnvelopeFlags & kUUpperBounded) != 0;
    const bool vBelow = (mEnvelopeFlags & kVLowerBounded) != 0;
    const bool vAbove = (mEnvelopeFlags & kVUpperBounded) != 0;

    // Each edge runs along one axis at the other parameter's bound; the last
    // two are reversed so that the four go once around the region.
    struct Edge {
        bool exists;
        KvGePoint3d through;
        const KvGeVector3d* direction;
        bool below;
        bool above;
        const KvGeImpInterval* range;
        bool reversed;
    };
    // For the unit square the edges run (0, 0) to (1, 0), to (1, 1), to (0, 1) and back to (0, 0).
    // The order v lower, u upper, v upper, u lower is also what getBoundaryCurves assumes when it
    // picks its bits.
    const Edge edges[4] = {
        {vBelow, evalPoint(0.0, mVLower), &mUAxis, uBelow, uAbove, &uRange, false},
        {uAbove, evalPoint(mUUpper, 0.0), &mVAxis, vBelow, vAbove, &vRange, false},
        {vAbove, evalPoint(0.0, mVUpper), &mUAxis, uBelow, uAbove, &uRange, true},
        {uBelow, evalPoint(mULower, 0.0), &mVAxis, vBelow, vAbove, &vRange, true},
    };
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        // An edge without its bound, or without an entity to write to, is skipped. Only the
        // pointer is cleared and nothing is deleted, so a caller who owns the entity must keep
        // track of it in another way.
        if (!edges[i].exists || !lines[i]) {
            lines[i] = nullptr;
            continue;
        }
        KvGeImpLinearEnt3d& line = *lines[i];
        line.set(edges[i].through, *edges[i].direction, edges[i].below, edges[i].above);
        // The edge starts from the point where its running parameter is 0 and uses the axis at
        // full length, so the u or v range serves directly as the line's interval. It is set
        // before the reversal because the range is given in the unreversed direction.
        line.setInterval(*edges[i].range, true);
        if (edges[i].reversed) line.reverseParam();
        any = true;
    }
    return any;
}

bool KvGeImpPlanarEnt::getBoundaryCurves(BoundaryCurves& curves) const {
    KvGeImpLinearEnt3d* lines[4] = {};
    for (int i = 0; i < 4; ++i) {
        // These bits must stay in the order of the edges in setBoundaryLines. Otherwise an entity
        // could be allocated for an edge that does not exist there, and its pointer would be
        // cleared without the entity being deleted.
        const std::uint16_t bit = i == 0   ? kVLowerBounded
                                  : i == 1 ? kUUpperBounded
                                  : i == 2 ? kVUpperBounded
                                           : kULowerBounded;
        if (mEnvelopeFlags & bit)
            lines[i] = new (KvGeImpLinearEnt3d::allocTag(), this) KvGeImpLinearEnt3d;
    }
    const bool any = setBoundaryLines(lines);
    for (int i = 0; i < 4; ++i) curves[i] = lines[i];
    return any;
}

void KvGeImpPlanarEnt::getEnvelope(KvGeImpInterval& u, KvGeImpInterval& v) const {
    // A parameter may be bounded on both sides, one side or neither. With only the lower bit set
    // and a lower bound of 2, the interval runs from 2 upwards without end, and the stored upper
    // value is not used.
    const auto range = [](KvGeImpInterval& r, bool below, double lower, bool above,
                          double upper) {
        if (below && above)
            r.set(lower, upper);
        else if (below)
            r.set(true, lower);
        else if (above)
            r.set(false, upper);
        else
            r.setUnbounded();
    };
    range(u, (mEnvelopeFlags & kULowerBounded) != 0, mULower,
          (mEnvelopeFlags & kUUpperBounded) != 0, mUUpper);
    range(v, (mEnvelopeFlags & kVLowerBounded) != 0, mVLower,
          (mEnvelopeFlags & kVUpperBounded) != 0, mVUpper);
}

void KvGeImpPlanarEnt::getNaturalEnvelope(KvGeImpInterval& u, KvGeImpInterval& v) const {
    // The carrier plane has no limits of its own, so the bounds that getEnvelope reports are left
    // out here.
    u.setUnbounded();
    v.setUnbounded();
}

void KvGeImpPlanarEnt::setEnvelope(const KvGeImpInterval& u, const KvGeImpInterval& v) {
    // The bits are gathered from nothing, so a bound missing from the new intervals disappears
    // even if it was set before. With u in [0, 2] and v unbounded, flags becomes 1 | 2 = 3, and
    // both v bits are cleared in the merge below.
    std::uint16_t flags = 0;
    if (u.isBoundedBelow()) {
        flags |= kULowerBounded;
        mULower = u.lowerBound();
    }
    if (u.isBoundedAbove()) {
        flags |= kUUpperBounded;
        mUUpper = u.upperBound();
    }
    if (v.isBoundedBelow()) {
        flags |= kVLowerBounded;
        mVLower = v.lowerBound();
    }
    if (v.isBoundedAbove()) {
        flags |= kVUpperBounded;
        mVUpper = v.upperBound();
    }
    mEnvelopeFlags = static_cast<std::uint16_t>((mEnvelopeFlags & ~kEnvelopeBits) | flags);
    notifyIntervalChanged();
}

// A plane does not come back to its start along either parameter, whether bounded or not.
bool KvGeImpPlanarEnt::isClosedInU(const KvGeTol&) const { return false; }

bool KvGeImpPlanarEnt::isClosedInV(const KvGeTol&) const { return false; }

KvGePoint3d KvGeImpPlanarEnt::evalPoint(double u, double v) const {
    // The envelope is not checked: setBoundaryLines and isInsideEnvelope evaluate at parameters
    // that may lie outside it.
    return mOrigin + mUAxis * u + mVAxis * v;
}

void KvGeImpPlanarEnt::recordFrame(const SurfaceEvalRecord& record, KvGePoint3d& origin,
                                   KvGeVector3d& uAxis, KvGeVector3d& vAxis) const noexcept {
    // The cast relies on the record's data having been placed there for a planar entity. The
    // cached frame is already transformed, hence the early return: going on would start again from
    // the untransformed members.
    if (const auto* cache = static_cast<const KvGePlaneEvalData*>(record.evaluatorData())) {
        origin = cache->origin;
        uAxis = cache->uAxis;
        vAxis = cache->vAxis;
        return;
    }
    origin = mOrigin;
    uAxis = mUAxis;
    vAxis = mVAxis;
    if (const KvGeMatrix3d* xform = record.transform()) {
        origin.setToProduct(*xform, origin);
        uAxis.setToProduct(*xform, uAxis);
        vAxis.setToProduct(*xform, vAxis);
    }
}

void KvGeImpPlanarEnt::fillEvalRecord(int order, SurfaceEvalRecord& record,
                                      bool firstPartials) const {
    if (!record.evaluatorData()) {
        // Without storage for the cache the record is still filled, from the
        // frame carried through its transform on the spot.
        if (auto* cache = new (KvGePlaneEvalData::allocTag(), this) KvGePlaneEvalData) {
            // The cache is filled before it is attached. Once attached, recordFrame would read
            // from the cache itself and copy its default frame back onto it.
            recordFrame(record, cache->origin, cache->uAxis, cache->vAxis);
            record.setEvaluatorData(cache);
        }
    }
    KvGePoint3d origin;
    KvGeVector3d uAxis;
    KvGeVector3d vAxis;
    recordFrame(record, origin, uAxis, vAxis);

    // A point that is already valid is kept, so a second call for a higher order only adds the
    // derivatives.
    if (!record.isPointValid()) {
        const KvGePoint2d& uv = record.parameter();
        record.setPoint(origin + uAxis * uv.x + vAxis * uv.y);
    }
    // Order 0 asks for the point alone, unless firstPartials requests the first derivatives as
    // well.
    if (order <= 0 && !firstPartials) return;
    // Asked for order 2, the record still gets the first partials: whoever
    // fills to an order can read every lower one.
    record.setUDerivative(1, uAxis);
    record.setVDerivative(1, vAxis);
    if (order >= 2) {
        // The point is linear in u and v, so the first partials are the axes themselves and all
        // second partials vanish everywhere.
        record.setUDerivative(2, KvGeVector3d::kZero);
        record.setVDerivative(2, KvGeVector3d::kZero);
        record.setMixedPartial(KvGeVector3d::kZero);
    }
}

KvGeVector3d KvGeImpPlanarEnt::evalNormal(SurfaceEvalRecord& record) const {
    // Filling to order 0 is enough to attach the frame cache. If there was no storage for it,
    // recordFrame still works the frame out from the members.
    if (!record.evaluatorData()) fillEvalRecord(0, record, false);
    KvGePoint3d origin;
    KvGeVector3d uAxis;
    KvGeVector3d vAxis;
    recordFrame(record, origin, uAxis, vAxis);
    // Because it is built from the transformed axes, the normal stays at right angles to the
    // transformed plane even when the transform scales unevenly.
    KvGeVector3d n = uAxis.crossProduct(vAxis).normal(kvGeGlobalTol);
    if (isNormalReversed()) n.negate();
    record.setNormal(n);
    return n;
}

// --------------------------------------------------------------- plane queries

KvGeVector3d KvGeImpPlanarEnt::normal() const noexcept {
    KvGeVector3d n = mUAxis.crossProduct(mVAxis).normal(kvGeGlobalTol);
    if (isNormalReversed()) n.negate();
    return n;
}

double KvGeImpPlanarEnt::signedDistanceTo(const KvGePoint3d& p) const noexcept {
    // The normal has unit length, so this is a true distance, positive on the side the normal
    // points to. For the plane z = 3 with normal (0, 0, 1), the point (0, 0, 5) gives 2; with the
    // normal reversed it gives −2.
    return (p - mOrigin).dotProduct(normal());
}

void KvGeImpPlanarEnt::getCoefficients(double& a, double& b, double& c,
                                       double& d) const noexcept {
    const KvGeVector3d n = normal();
    a = n.x;
    b = n.y;
    c = n.z;
    // This choice of d makes a·x + b·y + c·z + d equal to signedDistanceTo: the plane z = 3 with
    // normal (0, 0, 1) yields 0, 0, 1, −3.
    d = -mOrigin.toVector().dotProduct(n);
}

void KvGeImpPlanarEnt::getCoordSystem(KvGePoint3d& origin, KvGeVector3d& axis1,
                                      KvGeVector3d& axis2) const noexcept {
    origin = mOrigin;
    axis1 = mUAxis.normal(kvGeGlobalTol);
    const KvGeVector3d m = mUAxis.crossProduct(mVAxis).normal(kvGeGlobalTol);
    // Crossing the plane's normal with uAxis gives the in-plane direction square to uAxis on the
    // side of vAxis. With uAxis (2, 0, 0) and vAxis (1, 1, 0), the result is (1, 0, 0) and (0, 1,
    // 0), so lengths and slant are lost.
    axis2 = m.crossProduct(mUAxis).normal(kvGeGlobalTol);
}

void KvGeImpPlanarEnt::get(KvGePoint3d& origin, KvGeVector3d& uAxis,
                           KvGeVector3d& vAxis) const noexcept {
    origin = mOrigin;
    uAxis = mUAxis;
    vAxis = mVAxis;
}

void KvGeImpPlanarEnt::get(KvGePoint3d& pntU, KvGePoint3d& origin,
                           KvGePoint3d& pntV) const noexcept {
    // These are the points at parameters (1, 0) and (0, 1); the envelope has no say in them.
    pntU = mOrigin + mUAxis;
    origin = mOrigin;
    pntV = mOrigin + mVAxis;
}

bool KvGeImpPlanarEnt::isParallelTo(const KvGeImpPlanarEnt& other,
                                    const KvGeTol& tol) const noexcept {
    return normal().isParallelTo(other.normal(), tol);
}

bool KvGeImpPlanarEnt::isParallelTo(const KvGeImpLinearEnt3d& line, const KvGeTol& tol) const {
    // A line runs along the plane when it is square to the normal, so the tests for lines are
    // swapped against those for two planes. A line lying in the plane counts as parallel too.
    return normal().isPerpendicularTo(line.direction(), tol);
}

bool KvGeImpPlanarEnt::isPerpendicularTo(const KvGeImpPlanarEnt& other,
                                         const KvGeTol& tol) const noexcept {
    return normal().isPerpendicularTo(other.normal(), tol);
}

bool KvGeImpPlanarEnt::isPerpendicularTo(const KvGeImpLinearEnt3d& line,
                                         const KvGeTol& tol) const {
    return normal().isParallelTo(line.direction(), tol);
}

bool KvGeImpPlanarEnt::isCoplanarTo(const KvGeImpPlanarEnt& other,
                                    const KvGeTol& tol) const noexcept {
    // Membership in the unbounded carrier: the point at the other's origin's
    // own parameters is that origin.
    const KvGePoint2d uv = paramOf(other.mOrigin, tol);
    // Since paramOf drops the offset along the normal, the evaluated point is the foot of the
    // other origin and matches it only when that origin lies in this plane. One shared point is
    // enough once the planes are parallel.
    return evalPoint(uv.x, uv.y).isEqualTo(other.mOrigin, tol) && isParallelTo(other, tol);
}

bool KvGeImpPlanarEnt::isInsideEnvelope(const KvGePoint3d& p, const KvGeTol& tol) const noexcept {
    if (!isBounded()) return true;
    const KvGePoint2d uv = paramOf(p, tol);
    const double u = uv.x;
    const double v = uv.y;
    // Outside a bound still counts when the edge point reached by moving that
    // one parameter onto the bound is the point itself.
    const auto onEdge = [&](double eu, double ev) { return evalPoint(eu, ev).isEqualTo(p, tol); };
    // The tolerance is applied to a distance in space, not to the parameter. With an upper bound
    // of 1 and a uAxis of length 1000, a point at u = 1.0001 is 0.1 away from the edge and passes
    // only if the tolerance allows that much. Each bound is judged alone, with the other parameter
    // left where it is.
    if ((mEnvelopeFlags & kULowerBounded) && mULower > u && !onEdge(mULower, v)) return false;
    if ((mEnvelopeFlags & kUUpperBounded) && u > mUUpper && !onEdge(mUUpper, v)) return false;
    if ((mEnvelopeFlags & kVLowerBounded) && mVLower > v && !onEdge(u, mVLower)) return false;
    if ((mEnvelopeFlags & kVUpperBounded) && v > mVUpper && !onEdge(u, mVUpper)) return false;
    return true;
}

// Only the links are ended here; the plane object itself is not destroyed by this call.
void kvGeEndPlaneLinksAtUnload(KvGeImpPlanarEnt& plane) { plane.dissolveLinks(); }
