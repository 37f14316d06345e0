/*
 * Holds a host transform as four shared point references: three axis images and a translation. The
 * references are taken as given, so a null one is stored and raises when it is dereferenced later.
 * KestrionPoint has no setters, so a transform changes by swapping in another point and not by
 * editing the one it holds.
 */
#pragma once

#include <utility>

#include "platform/host/KestrionPoint.h"
#include "platform/runtime/Ref.h"

namespace Velmora::Kestrion::Model {

// The host's transform: the images of the unit axes and the translation.
class KestrionTransform {
public:
    KestrionTransform(Runtime::Ref<KestrionPoint> axisX, Runtime::Ref<KestrionPoint> axisY,
                      Runtime::Ref<KestrionPoint> axisZ, Runtime::Ref<KestrionPoint> origin)
        : mAxisX(std::move(axisX)), mAxisY(std::move(axisY)), mAxisZ(std::move(axisZ)),
          mOrigin(std::move(origin)) {}

    // A new identity transform each time, which the caller may change.
    static Runtime::Ref<KestrionTransform> get_Identity() {
        // With these axes and a zero origin, (2, 3, 4) maps to 2*X + 3*Y + 4*Z + origin = (2, 3,
        // 4).
        return Runtime::makeRef<KestrionTransform>(
            Runtime::makeRef<KestrionPoint>(1.0, 0.0, 0.0),
            Runtime::makeRef<KestrionPoint>(0.0, 1.0, 0.0),
            Runtime::makeRef<KestrionPoint>(0.0, 0.0, 1.0),
            Runtime::makeRef<KestrionPoint>(0.0, 0.0, 0.0));
    }

    Runtime::Ref<KestrionPoint> get_AxisX() const { return mAxisX; }
    Runtime::Ref<KestrionPoint> get_AxisY() const { return mAxisY; }
    Runtime::Ref<KestrionPoint> get_AxisZ() const { return mAxisZ; }
    Runtime::Ref<KestrionPoint> get_Origin() const { return mOrigin; }
    // A point handed out earlier by get_AxisX stays as it was, since this replaces the reference.
    void set_AxisX(Runtime::Ref<KestrionPoint> v) { mAxisX = std::move(v); }
    void set_AxisY(Runtime::Ref<KestrionPoint> v) { mAxisY = std::move(v); }
    void set_AxisZ(Runtime::Ref<KestrionPoint> v) { mAxisZ = std::move(v); }
    void set_Origin(Runtime::Ref<KestrionPoint> v) { mOrigin = std::move(v); }

private:
    Runtime::Ref<KestrionPoint> mAxisX;
    Runtime::Ref<KestrionPoint> mAxisY;
    Runtime::Ref<KestrionPoint> mAxisZ;
    Runtime::Ref<KestrionPoint> mOrigin;
};

}  // namespace Velmora::Kestrion::Model
