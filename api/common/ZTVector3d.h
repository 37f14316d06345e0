#pragma once

#include "kernel/foundation/KvGePoint3d.h"
#include "kernel/foundation/KvGeVector3d.h"
#include "platform/engine/ZTVectorT.h"
#include "platform/host/KestrionPoint.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/String.h"

namespace Velmora::Zentara::Managed {

// A 3-D point or vector. Coordinates cross to the engine, the kernel and the
// host unchanged.
struct ZTVector3d {
    ZTVector3d() noexcept = default;
    ZTVector3d(double dx, double dy, double dz) noexcept : x(dx), y(dy), z(dz) {}
    explicit ZTVector3d(const KvGePoint3d& kvGePoint) noexcept
        : x(kvGePoint.x), y(kvGePoint.y), z(kvGePoint.z) {}
    explicit ZTVector3d(const KvGeVector3d& kvGeVector) noexcept
        : x(kvGeVector.x), y(kvGeVector.y), z(kvGeVector.z) {}
    // A null host point is the runtime's null-reference error.
    explicit ZTVector3d(const Runtime::Ref<Kestrion::Model::KestrionPoint>& kestrionVector);
    explicit ZTVector3d(const Foundation::ZTVector3T<double>& orvixVector) noexcept
        : x(orvixVector.x), y(orvixVector.y), z(orvixVector.z) {}

    friend ZTVector3d operator+(const ZTVector3d& v1, const ZTVector3d& v2) noexcept {
        return {v1.x + v2.x, v1.y + v2.y, v1.z + v2.z};
    }
    friend ZTVector3d operator-(const ZTVector3d& v1, const ZTVector3d& v2) noexcept {
        return {v1.x - v2.x, v1.y - v2.y, v1.z - v2.z};
    }
    // Scalar first only.
    friend ZTVector3d operator*(double s, const ZTVector3d& v2) noexcept {
        return {s * v2.x, s * v2.y, s * v2.z};
    }

    Runtime::Ref<Kestrion::Model::KestrionPoint> ToKestrionObject() const;
    Foundation::ZTVector3T<double> ToOrVixObject() const noexcept { return {x, y, z}; }
    KvGePoint3d ToKvGePoint3D() const noexcept { return {x, y, z}; }
    KvGeVector3d ToKvGeVector3D() const noexcept { return {x, y, z}; }

    double DistanceSqTo(const ZTVector3d& v) const noexcept;
    // Leaves a vector no longer than 1e-07 unchanged.
    void Normalize() noexcept;
    double Length() const noexcept;
    double LengthSq() const noexcept { return x * x + y * y + z * z; }
    double Dot(const ZTVector3d& v) const noexcept { return x * v.x + y * v.y + z * v.z; }
    // The squared distance, not the distance, within 1e-07.
    bool Equality(const ZTVector3d& v) const noexcept;

    // Componentwise; ties and not-a-number comparisons take v2's component.
    static ZTVector3d Min(const ZTVector3d& v1, const ZTVector3d& v2) noexcept;
    static ZTVector3d Max(const ZTVector3d& v1, const ZTVector3d& v2) noexcept;

    // "(x, y, z)" with four decimals each, in the current culture.
    Runtime::String ToString() const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

}  // namespace Velmora::Zentara::Managed
