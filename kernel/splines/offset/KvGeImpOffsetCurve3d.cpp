#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"

#include <cmath>
#include <memory>

#include "kernel/entities/core/KvGeEntity3d.h"
#include "kernel/entities/linear/KvGeImpLinearEnt3d.h"
#include "kernel/entities/points/KvGeImpPointOnCurve3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/extension/KvGeExtensionEntries.h"
#include "kernel/foundation/KvGeDoubleArray.h"
#include "kernel/foundation/KvGeIntArray.h"
#include "kernel/foundation/KvGeTol.h"
#include "kernel/foundation/KvGeVector3dArray.h"
#include "kernel/splines/composite/KvGeImpCompositeCurve3d.h"
#include "kernel/splines/offset/KvGeOffsetCurve3dEvalData.h"

namespace {

bool isOffsetCurve(const KvGeImpCurve3d* curve) noexcept {
    return curve && curve->isKindOf(KvGeEntityType::kOffsetCurve3d, false);
}

const KvGeImpOffsetCurve3d* asOffset(const KvGeImpCurve3d* curve) noexcept {
    return static_cast<const KvGeImpOffsetCurve3d*>(curve);
}

KvGeImpInterval intervalOf(const KvGeImpCurve3d& curve) {
    KvGeImpInterval interval(1e-12);
    curve.getInterval(interval);
    return interval;
}

// One more offset level (normal, distance, transform, direction) stacked on
// top of a resolved chain. The distance is measured where the level sees
// its base, which the chain's transform has already moved and maybe scaled.
void stackLevel(KvGeImpOffsetCurve3d::Chain& chain, const KvGeVector3d& normal, double distance,
                const KvGeMatrix3d* transform, bool forward) {
    if (chain.normal.isZeroLength()) {
        // A view of distance 0 has no side: the outer level's normal decides,
        // taken back into the base's space.
        KvGeVector3d n = normal;
        n.transformBy(chain.transform.inverse());
        chain.normal = n.normal();
    }
    KvGeVector3d r = chain.normal;
    r.transformBy(chain.transform);
    const double length = r.length();
    if (length > 0.0 && distance != 0.0) {
        double step = distance / length;
        if (r.dotProduct(normal) < 0.0) step = -step;
        // The tangent the outer level sees runs against the base's.
        if (!chain.forward) step = -step;
        chain.distance += step;
    }
    if (transform) chain.transform.preMultiplyBy(*transform);
    if (!forward) chain.forward = !chain.forward;
}

// Point and derivatives of the offset from a point on its base that is
// already at the base parameter and seen through the transform; w is d N
// seen the same way. Orders up to 2 are exact. A base point without a
// tangent has no side to be offset to and answers for itself.
void offsetValues(const KvGeImpPointOnCurve3d& onBase, const KvGeVector3d& w, bool zero,
                  bool forward, int order, KvGePoint3d& point, KvGeVector3d* derivatives) {
    const KvGePoint3d c = onBase.point();
    const KvGeVector3d c1 = onBase.derivative(1);
    const KvGeVector3d c2 = order >= 1 ? onBase.derivative(2) : KvGeVector3d();
    const double s = c1.length();
    point = c;
    if (order >= 1) derivatives[1] = c1;
    if (order >= 2) derivatives[2] = c2;
    if (!zero && s > 0.0) {
        const KvGeVector3d t = c1 / s;
        point = c + w.crossProduct(t);
        if (order >= 1) {
            const KvGeVector3d a = c2 / s;
            const double f = t.dotProduct(a);
            const KvGeVector3d dt = a - t * f;
            derivatives[1] = c1 + w.crossProduct(dt);
            if (order >= 2) {
                const KvGeVector3d b = onBase.derivative(3) / s;
                const double h = t.dotProduct(b) + a.dotProduct(a) - 2.0 * f * f;
                const KvGeVector3d d2t = b - (a + dt) * f - t * h;
                derivatives[2] = c2 + w.crossProduct(d2t);
            }
        }
    }
    if (!forward && order >= 1) derivatives[1].negate();
}

}  // namespace

// ----------------------------------------------------------- construction

KvGeImpOffsetCurve3d::KvGeImpOffsetCurve3d(KvGeImpCurve3d* curve, const KvGeVector3d& normal,
                                           double distance, bool keepChain)
    : mNormal(normal.normal(kvGeGlobalTol)), mDistance(std::isfinite(distance) ? distance : 0.0) {
    setEntityType(KvGeEntityType::kOffsetCurve3d);
    KvGeImpCurve3d* base = curve;
    bool forward = true;
    if (!keepChain && isOffsetCurve(curve)) {
        Chain chain = asOffset(curve)->resolveChain();
        stackLevel(chain, mNormal, mDistance, nullptr, true);
        // The normal keeps to the side it was given from.
        KvGeVector3d given = mNormal;
        given.transformBy(chain.transform.inverse());
        if (!given.isZeroLength() && given.dotProduct(chain.normal) < 0.0) {
            chain.normal.negate();
            chain.distance = -chain.distance;
        }
        base = const_cast<KvGeImpCurve3d*>(chain.base);
        mNormal = chain.normal.normal(kvGeGlobalTol);
        mDistance = chain.distance;
        if (!chain.transform.isEqualTo(KvGeMatrix3d::kIdentity))
            setTransform(&chain.transform);
        forward = chain.forward;
    }
    bindBase(base);
    if (mBase) mInterval = intervalOf(*mBase);
    if (!forward) reverseParam();
}

KvGeImpOffsetCurve3d::KvGeImpOffsetCurve3d(const KvGeImpOffsetCurve3d& other)
    : KvGeImpCurve3d(other), mNormal(other.mNormal), mDistance(other.mDistance),
      mInterval(other.mInterval), mDirection(other.mDirection) {
    bindBase(other.mBase);
    setTransform(other.mTransform);
}

KvGeImpOffsetCurve3d::~KvGeImpOffsetCurve3d() {
    // A local tells its partners while it is still whole.
    dissolveLinks();
    delete mTransform;
}

KvGeImpOffsetCurve3d& KvGeImpOffsetCurve3d::operator=(const KvGeImpOffsetCurve3d& other) {
    if (this == &other) return *this;
    copyBase(other);
    setCurve(other.mBase);
    mNormal = other.mNormal;
    mDistance = other.mDistance;
    setTransform(other.mTransform);
    mInterval = other.mInterval;
    mDirection = other.mDirection;
    notifyModified();
    return *this;
}

void KvGeImpOffsetCurve3d::bindBase(KvGeImpCurve3d* curve) {
    // Unlinked, the base could be deleted from under this curve unseen.
    mBase = curve && addLink(curve, kBaseRelation) ? curve : nullptr;
}

void KvGeImpOffsetCurve3d::setTransform(const KvGeMatrix3d* xform) {
    delete mTransform;
    mTransform = xform ? new (KvGeMatrix3d::allocTag(), this) KvGeMatrix3d(*xform) : nullptr;
}

KvGeMatrix3d KvGeImpOffsetCurve3d::transformation() const noexcept {
    return mTransform ? *mTransform : KvGeMatrix3d::kIdentity;
}

// ----------------------------------------------------------------- chain

KvGeImpOffsetCurve3d::Chain KvGeImpOffsetCurve3d::resolveChain() const {
    // Walked again for each level rather than stored: a query that needed
    // storage would fail when memory runs out, and chains are short.
    int depth = 0;
    const KvGeImpCurve3d* level = this;
    while (isOffsetCurve(level)) {
        ++depth;
        level = asOffset(level)->mBase;
    }
    const auto levelAt = [this](int k) {
        const KvGeImpOffsetCurve3d* curve = this;
        for (int i = 0; i < k; ++i) curve = asOffset(curve->mBase);
        return curve;
    };
    Chain chain;
    chain.base = level;
    const KvGeImpOffsetCurve3d* inner = levelAt(depth - 1);
    chain.normal = inner->mNormal;
    chain.distance = inner->mDistance;
    if (inner->mTransform) chain.transform = *inner->mTransform;
    chain.forward = inner->mDirection != 0;
    for (int k = depth - 2; k >= 0; --k) {
        const KvGeImpOffsetCurve3d* outer = levelAt(k);
        stackLevel(chain, outer->mNormal, outer->mDistance, outer->mTransform,
                   outer->mDirection != 0);
    }
    return chain;
}

namespace {

// The offset vector w as the moved curve sees it. A mirror turns the
// tangent's side over, so that w x t would point the wrong way: w turns
// with it, and the image of every offset point is the offset of the image.
KvGeVector3d offsetVectorSeen(const KvGeVector3d& w, const KvGeMatrix3d& m) {
    KvGeVector3d seen = w;
    seen.transformBy(m);
    if (m.det() < 0.0) seen.negate();
    return seen;
}

// The innermost base's parameter of t, or t's image back: the map is its
// own inverse.
double mapThroughDirection(const KvGeImpCurve3d* base, bool forward, double t) {
    if (forward || !base) return t;
    const KvGeImpInterval range = intervalOf(*base);
    return range.isBounded() ? range.lowerBound() + range.upperBound() - t : -t;
}

}  // namespace

double KvGeImpOffsetCurve3d::baseParam(double t) const {
    const Chain chain = resolveChain();
    return mapThroughDirection(chain.base, chain.forward, t);
}

// --------------------------------------------------------------- setters

void KvGeImpOffsetCurve3d::setCurve(KvGeImpCurve3d* curve) {
    if (curve != mBase) {
        KvGeImpCurve3d* old = mBase;
        mBase = nullptr;
        // Linked first, so that a base shared by both is never let go.
        bindBase(curve);
        if (old) removeLink(old, kBaseRelation);
    }
    if (mBase) {
        mInterval = intervalOf(*mBase);
        if (!mNormal.isZeroLength()) {
            KvGeImpLinearEnt3d line;
            KvGeImpPlanarEnt plane;
            if (mBase->isLinear(line, kvGeGlobalTol)) {
                // Any plane holds a line: a normal across it stays.
                const KvGeVector3d& along = line.directionVector();
                if (!mNormal.isPerpendicularTo(along))
                    mNormal = along.crossProduct(mNormal.crossProduct(along)).normal(kvGeGlobalTol);
            } else if (mBase->isPlanar(plane, kvGeGlobalTol)) {
                if (!mNormal.isParallelTo(plane.normal())) mNormal = plane.normal();
            } else {
                mNormal = KvGeVector3d();
            }
        }
    }
    mDirection = 1;
    setTransform(nullptr);
    notifyModified();
}

void KvGeImpOffsetCurve3d::setNormal(const KvGeVector3d& normal) {
    mNormal = normal.normal(kvGeGlobalTol);
    notifyModified();
}

void KvGeImpOffsetCurve3d::setOffsetDistance(double distance) {
    if (!std::isfinite(distance)) return;
    mDistance = distance;
    notifyModified();
}

// ------------------------------------------------------- entity interface

bool KvGeImpOffsetCurve3d::isKindOf(int code, bool asPublic) const {
    return code == type(asPublic) || KvGeImpCurve3d::isKindOf(code, asPublic);
}

int KvGeImpOffsetCurve3d::type(bool asPublic) const {
    return asPublic ? publicType() : KvGeEntityType::kOffsetCurve3d;
}

KvGeImpObject* KvGeImpOffsetCurve3d::copyNear(const void* neighbour) const {
    return new (KvGeImpOffsetCurve3d::allocTag(), neighbour) KvGeImpOffsetCurve3d(*this);
}

KvGeImpObject* KvGeImpOffsetCurve3d::copy() const { return new KvGeImpOffsetCurve3d(*this); }

bool KvGeImpOffsetCurve3d::isEqualTo(const KvGeImpEntity3d& other, const KvGeTol& tol) const {
    if (other.type(true) != type(true) || !other.isKindOf(KvGeEntityType::kOffsetCurve3d, false))
        return false;
    const auto& that = static_cast<const KvGeImpOffsetCurve3d&>(other);
    const Chain a = resolveChain();
    const Chain b = that.resolveChain();
    if (!a.base || !b.base || (a.base != b.base && !a.base->isEqualTo(*b.base, tol))) return false;
    if (!(std::fabs(a.distance - b.distance) < tol.pointTolerance())) return false;
    const bool noSides = a.normal.isZeroLength() && b.normal.isZeroLength();
    // Views of different pieces of one base are different curves.
    return (noSides || a.normal.dotProduct(b.normal) > 0.0) &&
           a.transform.isEqualTo(b.transform, tol) && a.forward == b.forward &&
           mInterval == that.mInterval;
}

KvGeImpEntity3d& KvGeImpOffsetCurve3d::transformBy(const KvGeMatrix3d& xform) {
    if (mTransform) {
        mTransform->preMultiplyBy(xform);
    } else {
        mTransform = new (KvGeMatrix3d::allocTag(), this) KvGeMatrix3d(xform);
        // Nothing is changed, and nobody told, when the transform cannot be kept.
        if (!mTransform) return *this;
    }
    notifyTransformed(xform);
    return *this;
}

void* KvGeImpOffsetCurve3d::createExternalObject() {
    // The entry's parameter is declared as a handle, but it is handed the
    // implementation, which the library only records as its source.
    const auto& self = *reinterpret_cast<const KvGeEntity3d*>(static_cast<const void*>(this));
    return kvGeExtCreateCurveForOffsetCurve(self, nullptr);
}

// ------------------------------------------------------------- notices

void KvGeImpOffsetCurve3d::onPartnerModified(const DependencyLink*) { notifyModified(); }

void KvGeImpOffsetCurve3d::onPartnerTransformed(const DependencyLink*, const KvGeMatrix3d&) {
    notifyModified();
}

void KvGeImpOffsetCurve3d::onPartnerDeleted(const DependencyLink* link) {
    if (!link || link->second() != mBase || !link->descriptor()->hasName(kBaseRelation)) return;
    // Still whole only when deleted from the heap: a local being destroyed
    // is no longer a curve by now, and cannot be copied.
    const auto* dying = dynamic_cast<const KvGeImpCurve3d*>(link->second());
    auto* replacement = dying ? static_cast<KvGeImpCurve3d*>(dying->copyNear(this)) : nullptr;
    mBase = nullptr;
    if (replacement) {
        bindBase(replacement);
        // The link alone keeps it from now on.
        if (mBase)
            replacement->deleteIfUnkept();
        else
            delete replacement;
    }
    notifyModified();
}

// ------------------------------------------------------------ intervals

void KvGeImpOffsetCurve3d::getInterval(KvGeImpInterval& interval, bool widenBelow,
                                       bool widenAbove) const {
    interval = mInterval;
    if (!(widenBelow || widenAbove)) return;
    const Chain chain = resolveChain();
    if (!chain.base) return;
    KvGeImpInterval wide(1e-12);
    chain.base->getInterval(wide, true, true);
    // The widened base interval seen in this curve's parameter.
    bool below = wide.isBoundedBelow();
    bool above = wide.isBoundedAbove();
    double lower = wide.lowerBound();
    double upper = wide.upperBound();
    if (!chain.forward) {
        const double l = mapThroughDirection(chain.base, false, upper);
        const double u = mapThroughDirection(chain.base, false, lower);
        std::swap(below, above);
        lower = l;
        upper = u;
    }
    const bool keepBelow = mInterval.isBoundedBelow();
    const bool keepAbove = mInterval.isBoundedAbove();
    const double ownLower = mInterval.lowerBound();
    const double ownUpper = mInterval.upperBound();
    interval.setUnbounded();
    if (widenBelow ? below : keepBelow) interval.setLower(widenBelow ? lower : ownLower);
    if (widenAbove ? above : keepAbove) interval.setUpper(widenAbove ? upper : ownUpper);
}

void KvGeImpOffsetCurve3d::setInterval(const KvGeImpInterval& interval, bool notify) {
    mInterval = interval;
    if (notify) notifyIntervalChanged();
}

void KvGeImpOffsetCurve3d::resetInterval() {
    if (mBase) {
        const KvGeImpInterval saved = intervalOf(*mBase);
        mBase->resetInterval();
        const KvGeImpInterval natural = intervalOf(*mBase);
        mBase->setInterval(saved, true);
        mInterval = natural;
        if (mDirection == 0 && natural.isBounded()) {
            const double lo = natural.lowerBound();
            const double hi = natural.upperBound();
            const double sum = saved.isBounded() ? saved.lowerBound() + saved.upperBound() : 0.0;
            mInterval.set(sum - hi, sum - lo);
        }
    }
    notifyIntervalChanged();
}

void KvGeImpOffsetCurve3d::reverseParam() {
    const Chain chain = resolveChain();
    if (mInterval.isBounded() && chain.base) {
        const double lower = mapThroughDirection(chain.base, false, mInterval.upperBound());
        const double upper = mapThroughDirection(chain.base, false, mInterval.lowerBound());
        mInterval.set(lower, upper);
    }
    mDirection = mDirection != 0 ? 0 : 1;
    notifyModified();
}

// ------------------------------------------------------------ evaluation

KvGePoint3d KvGeImpOffsetCurve3d::evaluate(double t, int n, KvGeVector3dArray& derivatives) const {
    derivatives.setLogicalLength(0);
    KvGeImpPointOnCurve3d onThis(this, t);
    const int orders = n < CurveEvalRecord::kMaxOrder ? n : CurveEvalRecord::kMaxOrder;
    for (int order = 1; order <= orders; ++order) derivatives.append(onThis.derivative(order));
    return onThis.point();
}

KvGePoint3d KvGeImpOffsetCurve3d::evalPoint(double t) const {
    const Chain chain = resolveChain();
    if (!chain.base) return KvGePoint3d();
    KvGeImpPointOnCurve3d onBase(chain.base, mapThroughDirection(chain.base, chain.forward, t));
    const bool moved = !chain.transform.isEqualTo(KvGeMatrix3d::kIdentity);
    if (moved) onBase.transformBy(chain.transform);
    const KvGeVector3d w = offsetVectorSeen(chain.distance * chain.normal, chain.transform);
    KvGePoint3d point;
    offsetValues(onBase, w, chain.distance == 0.0, chain.forward, 0, point, nullptr);
    return point;
}

void KvGeImpOffsetCurve3d::fillEvalRecord(int order, CurveEvalRecord& record, bool) const {
    auto* data = static_cast<KvGeOffsetCurve3dEvalData*>(record.evaluatorData());
    if (!data) {
        const Chain chain = resolveChain();
        if (!chain.base) {
            record.setPoint(KvGePoint3d());
            for (int k = 1; k <= CurveEvalRecord::kMaxOrder; ++k)
                record.setDerivative(k, KvGeVector3d());
            return;
        }
        data = new (KvGeOffsetCurve3dEvalData::allocTag(), this) KvGeOffsetCurve3dEvalData;
        if (!data) return;
        KvGeMatrix3d seen = chain.transform;
        if (const KvGeMatrix3d* xform = record.transform()) seen.preMultiplyBy(*xform);
        data->onBase.setCurve(chain.base);
        if (!seen.isEqualTo(KvGeMatrix3d::kIdentity)) data->onBase.transformBy(seen);
        data->offsetVector = offsetVectorSeen(chain.distance * chain.normal, seen);
        data->distance = chain.distance;
        data->forward = chain.forward;
        record.setEvaluatorData(data);
    }
    const KvGeImpCurve3d* base = data->onBase.curve();
    const double t = record.parameter();
    const auto valuesAt = [&](double at, int upTo, KvGePoint3d& point, KvGeVector3d* d) {
        data->onBase.setParameter(mapThroughDirection(base, data->forward, at));
        offsetValues(data->onBase, data->offsetVector, data->distance == 0.0, data->forward, upTo,
                     point, d);
    };
    const int upTo = order < 2 ? order : 2;
    KvGePoint3d point;
    KvGeVector3d d[CurveEvalRecord::kMaxOrder + 1];
    valuesAt(t, upTo, point, d);
    record.setPoint(point);
    for (int k = 1; k <= upTo; ++k) record.setDerivative(k, d[k]);
    if (order >= 3) {
        // The third derivative would need the base's fourth: the second one's
        // central difference stands in for it.
        const double h = 1e-5 * (1.0 + std::fabs(t));
        KvGePoint3d scratch;
        KvGeVector3d below[CurveEvalRecord::kMaxOrder + 1];
        KvGeVector3d above[CurveEvalRecord::kMaxOrder + 1];
        valuesAt(t - h, 2, scratch, below);
        valuesAt(t + h, 2, scratch, above);
        record.setDerivative(3, (above[2] - below[2]) / (2.0 * h));
    }
}
