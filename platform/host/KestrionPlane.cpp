/*
 * Builds host planes from a normal and an origin and judges whether one is usable; building
 * accepts null or zero input, which shows up later through get_IsValid.
 */
#include "platform/host/KestrionPlane.h"

#include <cmath>

namespace Velmora::Kestrion::Model {

namespace {

bool finite(const KestrionPoint& p) {
    return std::isfinite(p.get_X()) && std::isfinite(p.get_Y()) && std::isfinite(p.get_Z());
}

}  // namespace

Runtime::Ref<KestrionPlane> KestrionPlane::FromNormalAndOrigin(
    Runtime::Ref<KestrionPoint> normal, Runtime::Ref<KestrionPoint> origin) {
    auto plane = Runtime::makeRef<KestrionPlane>();
    plane->mNormal = std::move(normal);
    plane->mOrigin = std::move(origin);
    return plane;
}

bool KestrionPlane::get_IsValid() const {
    // Null is tested first because dereferencing a null Ref throws instead of answering false.
    if (!mOrigin || !mNormal || !finite(*mOrigin) || !finite(*mNormal)) return false;
    return mNormal->get_X() != 0.0 || mNormal->get_Y() != 0.0 || mNormal->get_Z() != 0.0;
}

}  // namespace Velmora::Kestrion::Model
