/*
 * Runs 2-D operations on a 3-D implementation by placing their arguments in the plane z = 0:
 * points and vectors get a zero z, rotations turn about the z axis and matrices are lifted to 4x4.
 * Copying, assignment and release go through KvGeHandleCore. A handle without an implementation
 * answers queries with false or -1 and ignores changes.
 */
#include "kernel/entities/core/KvGeEntity2d.h"

#include "kernel/entities/core/KvGeHandleCore.h"
#include "kernel/entities/core/KvGeImpEntity3d.h"
#include "kernel/entities/surface/KvGeImpPlanarEnt.h"
#include "kernel/entities/linear/KvGeLine2d.h"
#include "kernel/foundation/KvGeMatrix2d.h"
#include "kernel/foundation/KvGeMatrix3d.h"
#include "kernel/foundation/KvGePoint2d.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector2d.h"
#include "kernel/foundation/KvGeVector3d.h"

namespace {

// The 4x4 form of a transformation of the plane z = 0. z is scaled like the
// 2-D x axis, so that a 2-D similarity stays a 3-D similarity.
KvGeMatrix3d liftedTo3d(const KvGeMatrix2d& m) noexcept {
    // Rows and columns 0 and 1 keep their places, while index 2, the homogeneous one, moves to 3.
    // A 2-D translation in entries (0, 2) and (1, 2) therefore lands in (0, 3) and (1, 3).
    KvGeMatrix3d lifted;
    for (int i = 0; i < 3; ++i) {
        const int r = i < 2 ? i : 3;
        lifted.entry[r][0] = m.entry[i][0];
        lifted.entry[r][1] = m.entry[i][1];
        lifted.entry[r][2] = 0.0;
        lifted.entry[r][3] = m.entry[i][2];
        lifted.entry[2][r] = 0.0;
    }
    const KvGeVector2d xImage(m.entry[0][0], m.entry[1][0]);
    // A uniform scale by 2 gives the x image (2, 0) and a z scale of 2. A length within tolerance
    // of 1 becomes exactly 1.0, so rounding in a rotation does not leak into z. Being a length,
    // the value is never negative, even for a reflection.
    lifted.entry[2][2] = xImage.isUnitLength(kvGeGlobalTol) ? 1.0 : xImage.length();
    return lifted;
}

}  // namespace

KvGeEntity2d::KvGeEntity2d(KvGeImpEntity3d* imp, KvGeHandleOwnership ownership) noexcept
    : mImp(imp), mOwnership(ownership) {
    if (imp) imp->attach2d(this, imp->type(true));
}

KvGeEntity2d::KvGeEntity2d(const KvGeEntity2d& other) noexcept : KvGeHeapObject<KvGeEntity2d>() {
    KvGeHandleCore::copyFrom(*this, other);
}

KvGeEntity2d::~KvGeEntity2d() { KvGeHandleCore::release(*this); }

KvGeEntity2d& KvGeEntity2d::operator=(const KvGeEntity2d& other) noexcept {
    KvGeHandleCore::assign(*this, other);
    return *this;
}

KvGeEntity2d* KvGeEntity2d::copy() const { return KvGeHandleCore::copy(*this); }

bool KvGeEntity2d::isKindOf(int code) const { return mImp && mImp->isKindOf(code, true); }

int KvGeEntity2d::type() const { return mImp ? mImp->type(true) : -1; }

bool KvGeEntity2d::isEqualTo(const KvGeEntity2d& other, const KvGeTol& tol) const {
    // Two empty handles are not equal, so an empty handle differs even from itself.
    return mImp && other.mImp && mImp->isEqualTo(*other.mImp, tol);
}

bool KvGeEntity2d::operator==(const KvGeEntity2d& other) const {
    return isEqualTo(other, kvGeGlobalTol);
}

bool KvGeEntity2d::operator!=(const KvGeEntity2d& other) const {
    return !isEqualTo(other, kvGeGlobalTol);
}

bool KvGeEntity2d::isOn(const KvGePoint2d& p, const KvGeTol& tol) const {
    return mImp && mImp->isOn(KvGePoint3d(p.x, p.y, 0.0), tol);
}

KvGeEntity2d& KvGeEntity2d::transformBy(const KvGeMatrix2d& xform) {
    if (mImp) mImp->transformBy(liftedTo3d(xform));
    return *this;
}

KvGeEntity2d& KvGeEntity2d::translateBy(const KvGeVector2d& v) {
    if (mImp) mImp->translateBy(KvGeVector3d(v.x, v.y, 0.0));
    return *this;
}

KvGeEntity2d& KvGeEntity2d::rotateBy(double angle, const KvGePoint2d& center) {
    if (mImp) mImp->rotateBy(angle, KvGeVector3d::kZAxis, KvGePoint3d(center.x, center.y, 0.0));
    return *this;
}

KvGeEntity2d& KvGeEntity2d::scaleBy(double factor, const KvGePoint2d& center) {
    if (mImp) mImp->scaleBy(factor, KvGePoint3d(center.x, center.y, 0.0));
    return *this;
}

KvGeEntity2d& KvGeEntity2d::mirror(const KvGeLine2d& line) {
    if (!mImp || !line.impEntity()) return *this;
    const KvGeVector2d d = line.direction();
    const KvGePoint2d p = line.pointOnLine();
    // The normal is the line direction turned by 90 degrees within z = 0. For the x axis,
    // direction (1, 0) gives normal (0, 1, 0), and mirroring takes (2, 3) to (2, -3).
    const KvGeImpPlanarEnt plane(KvGePoint3d(p.x, p.y, 0.0), KvGeVector3d(-d.y, d.x, 0.0));
    mImp->mirror(plane);
    return *this;
}
