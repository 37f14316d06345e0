#pragma once

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTVectorT.h"

namespace Velmora::Zentara::Foundation {

// A projection from view space (the eye at the origin looking along -z) into
// the cube [-1, 1]³: a 4x4 matrix followed by the division by w. A plain
// value with nothing to release, copied byte for byte.
class ZTProjection : public KvGeHeapObject<ZTProjection> {
public:
    ZTProjection() noexcept;  // identity

    // The box [left, right] x [bottom, top] x [-farval, -nearval] onto the cube.
    void setOrthographic(double left, double right, double bottom, double top, double nearval,
                         double farval) noexcept;
    // `angle` is half the vertical opening in degrees, `ratio` width over
    // height; the planes z = -fNear and z = -fFar go to -1 and +1.
    void setPerspective(double angle, double ratio, double fNear, double fFar) noexcept;

    // Here, as a polygon filter calls it for every point it tests.
    ZTVector3T<double> transformPoint(const ZTVector3T<double>& point) const noexcept {
        double r[4];
        for (int i = 0; i < 4; ++i) {
            r[i] = m[i][0] * point.x + m[i][1] * point.y + m[i][2] * point.z + m[i][3];
        }
        return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
    }
    // No singularity test: a singular projection gives non-finite entries.
    ZTProjection getInverse() const noexcept;

private:
    double m[4][4];
};

}  // namespace Velmora::Zentara::Foundation
