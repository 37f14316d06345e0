/*
 * Holds references to two corner points and hands them back as given. The corners are set
 * independently and never compared, so nothing here ensures that the minimum lies below the
 * maximum.
 */
#pragma once

#include <utility>

#include "platform/host/KestrionPoint.h"
#include "platform/runtime/Ref.h"

namespace Velmora::Kestrion::Model {

// The host's box: two corners, unset until given.
class KestrionBoundingBox {
public:
    KestrionBoundingBox() = default;

    Runtime::Ref<KestrionPoint> get_Min() const { return mMin; }
    Runtime::Ref<KestrionPoint> get_Max() const { return mMax; }
    void set_Min(Runtime::Ref<KestrionPoint> v) { mMin = std::move(v); }
    void set_Max(Runtime::Ref<KestrionPoint> v) { mMax = std::move(v); }

private:
    Runtime::Ref<KestrionPoint> mMin;
    Runtime::Ref<KestrionPoint> mMax;
};

}  // namespace Velmora::Kestrion::Model
