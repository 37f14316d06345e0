/*
 * Presents a 3-D offset implementation as a 2-D curve by fixing its plane normal to the z axis.
 * The constructor creates the implementation and attaches this handle to it, and the accessors and
 * setters reach it through mImp. They test it for null first: without one, getters give neutral
 * values and setters change nothing.
 */
#include "kernel/splines/offset/KvGeOffsetCurve2d.h"

#include "kernel/splines/offset/KvGeImpOffsetCurve3d.h"

namespace {

KvGeImpCurve3d* impOf(const KvGeCurve2d& curve) noexcept {
    return static_cast<KvGeImpCurve3d*>(curve.impEntity());
}

}  // namespace

KvGeOffsetCurve2d::KvGeOffsetCurve2d(const KvGeCurve2d& curve, double distance) noexcept {
    auto* imp = new (KvGeImpOffsetCurve3d::allocTag(), this)
        KvGeImpOffsetCurve3d(impOf(curve), KvGeVector3d::kZAxis, distance, true);
    mImp = imp;
    if (imp) imp->attach2d(this, KvGeEntityType::kOffsetCurve2d);
}

KvGeOffsetCurve2d& KvGeOffsetCurve2d::operator=(const KvGeOffsetCurve2d& other) noexcept {
    KvGeCurve2d::operator=(other);
    return *this;
}

KvGeImpOffsetCurve3d* KvGeOffsetCurve2d::offsetImp() const noexcept {
    return static_cast<KvGeImpOffsetCurve3d*>(mImp);
}

const KvGeCurve2d* KvGeOffsetCurve2d::curve() const {
    if (!offsetImp() || !offsetImp()->curve()) return nullptr;
    auto* base = const_cast<KvGeImpCurve3d*>(offsetImp()->curve());
    // The shared implementation is asked for its 2-D handle, matching the kOffsetCurve2d
    // attachment made in the constructor.
    return static_cast<const KvGeCurve2d*>(base->entity2d(true));
}

double KvGeOffsetCurve2d::offsetDistance() const {
    return offsetImp() ? offsetImp()->offsetDistance() : 0.0;
}

bool KvGeOffsetCurve2d::paramDirection() const {
    return !offsetImp() || offsetImp()->paramDirection();
}

KvGeMatrix2d KvGeOffsetCurve2d::transformation() const {
    const KvGeMatrix3d m = offsetImp() ? offsetImp()->transformation() : KvGeMatrix3d::kIdentity;
    KvGeMatrix2d flat;
    // Leaving out index 2 drops z: flat entry [0][2] is taken from entry [0][3] of the 3-D matrix.
    constexpr unsigned kKept[3] = {0, 1, 3};
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j) flat.entry[i][j] = m.entry[kKept[i]][kKept[j]];
    return flat;
}

KvGeOffsetCurve2d& KvGeOffsetCurve2d::setCurve(const KvGeCurve2d& curve) {
    if (offsetImp()) offsetImp()->setCurve(impOf(curve));
    return *this;
}

KvGeOffsetCurve2d& KvGeOffsetCurve2d::setOffsetDistance(double distance) {
    if (offsetImp()) offsetImp()->setOffsetDistance(distance);
    return *this;
}
