#pragma once

#include <utility>

#include "platform/host/KestrionPoint.h"
#include "platform/runtime/Ref.h"

namespace Velmora::Kestrion::Model {

// A surface of the host; an invalid one stands for geometry the host could not build.
class KestrionSurface {
public:
    virtual ~KestrionSurface() = default;
    virtual bool get_IsValid() const { return false; }
};

// A plane through an origin point with a normal. Valid when both are given,
// finite, and the normal is not zero.
class KestrionPlane : public KestrionSurface {
public:
    KestrionPlane() = default;

    static Runtime::Ref<KestrionPlane> FromNormalAndOrigin(Runtime::Ref<KestrionPoint> normal,
                                                           Runtime::Ref<KestrionPoint> origin);

    Runtime::Ref<KestrionPoint> get_Origin() const { return mOrigin; }
    Runtime::Ref<KestrionPoint> get_Normal() const { return mNormal; }
    bool get_IsValid() const override;

private:
    Runtime::Ref<KestrionPoint> mOrigin;
    Runtime::Ref<KestrionPoint> mNormal;
};

}  // namespace Velmora::Kestrion::Model
