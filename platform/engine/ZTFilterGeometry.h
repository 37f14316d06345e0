#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"
#include "platform/engine/ZTBox.h"
#include "platform/engine/ZTTransform.h"
#include "platform/engine/ZTVectorT.h"

class KvGePlane;

namespace Velmora::Zentara::Data {

// Geometry the engine's filters share: affine inverses, box corners, and the
// signed distances of half-spaces.
class ZTFilterGeometry : public KvGeHeapObject<ZTFilterGeometry> {
public:
    static KvGePoint3d point(const Foundation::ZTVector3T<double>& p) noexcept {
        return {p.x, p.y, p.z};
    }
    static Foundation::ZTVector3T<double> vector3T(const KvGePoint3d& p) noexcept {
        return {p.x, p.y, p.z};
    }

    static KvGePoint3d apply(const Foundation::ZTTransform& t, const KvGePoint3d& p) noexcept {
        return point(t * vector3T(p));
    }
    // The linear part only.
    static KvGeVector3d applyLinear(const Foundation::ZTTransform& t,
                                    const KvGeVector3d& v) noexcept {
        const Foundation::ZTVector3T<double> r =
            t.getRotation() * Foundation::ZTVector3T<double>(v.x, v.y, v.z);
        return {r.x, r.y, r.z};
    }

    // The inverse of any affine transform, by cofactors. False, and the
    // inverse untouched, when the linear part is singular or not finite: such
    // a transform flattens space and no region keeps its volume under it.
    static bool invert(const Foundation::ZTTransform& t, Foundation::ZTTransform& inverse) noexcept;

    // Whether the linear part is exactly the identity and the translation zero.
    static bool isIdentity(const Foundation::ZTTransform& t) noexcept;
    // Whether the linear part is exactly diagonal, so that axis boxes stay axis boxes.
    static bool isDiagonal(const Foundation::ZTTransform& t) noexcept;
    // A rotation, possibly mirrored, times one scale factor, within rounding.
    static bool isSimilarity(const Foundation::ZTTransform& t) noexcept;

    // The per-axis lower and upper bounds of the box spanned by the two
    // corners, whichever order they come in.
    static void bounds(const Foundation::ZTBox& box, KvGePoint3d& lo, KvGePoint3d& hi) noexcept;
    // The eight corners of [lo, hi], corner k taking hi on axis i when bit i of k is set.
    static void corners(const KvGePoint3d& lo, const KvGePoint3d& hi, KvGePoint3d out[8]) noexcept;

    // Moves a plane by t (inverse being t's inverse) so that t·p lies on the
    // same side of the new plane, at the distance returned times p's distance
    // from the old one. Without an implementation the plane stays as it is.
    static double transformPlane(KvGePlane& plane, const Foundation::ZTTransform& t,
                                 const Foundation::ZTTransform& inverse);
};

// A plane as a·x + b·y + c·z + d with a unit normal (a, b, c): the signed
// distance, positive on the side the normal points to.
struct ZTPlaneEquation {
    static ZTPlaneEquation of(const KvGePlane& plane);

    double distance(const Foundation::ZTVector3T<double>& p) const noexcept {
        return a * p.x + b * p.y + c * p.z + d;
    }
    // The least and greatest signed distance over the box [lo, hi].
    void range(const KvGePoint3d& lo, const KvGePoint3d& hi, double& low,
               double& high) const noexcept;

    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
};

// Where a filter's own shape stands: world = toWorld·local. Filters whose
// shape cannot follow every affine map by itself (boxes stay axis boxes,
// cylinders stay circular) keep the maps they were moved by here instead.
class ZTFilterFrame : public KvGeHeapObject<ZTFilterFrame> {
public:
    bool isIdentity() const noexcept { return mIdentity; }
    // After a transform without inverse: the shape has no volume left.
    bool isCollapsed() const noexcept { return mCollapsed; }
    const Foundation::ZTTransform& toWorld() const noexcept { return mToWorld; }
    const Foundation::ZTTransform& toLocal() const noexcept { return mToLocal; }

    Foundation::ZTVector3T<double> localOf(const Foundation::ZTVector3T<double>& p) const noexcept {
        return mIdentity ? p : mToLocal * p;
    }

    // world := t·world. The inverse is recomputed from the whole map, so
    // that errors do not pile up over many moves.
    void transformBy(const Foundation::ZTTransform& t) noexcept;
    void collapse() noexcept { mCollapsed = true; }

private:
    Foundation::ZTTransform mToWorld;
    Foundation::ZTTransform mToLocal;
    bool mIdentity = true;
    bool mCollapsed = false;
};

}  // namespace Velmora::Zentara::Data
