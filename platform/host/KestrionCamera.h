/*
 * Carries a snapshot of camera values, passed in as one Settings and read back through getters.
 * There are no setters for single values, so a change means building a new camera. Nothing is
 * checked or derived here.
 */
#pragma once

#include <cstdint>

namespace Velmora::Kestrion::Model {

enum class KestrionProjection : std::int32_t {
    Orthographic = 0,
    Perspective = 1,
};

// The host's view camera as the library reads it.
class KestrionCamera {
public:
    // The defaults describe an invalid orthographic camera with zero extents, so a reader should
    // test get_IsValid before dividing by a width or height.
    struct Settings {
        bool isValid = false;
        KestrionProjection projection = KestrionProjection::Orthographic;
        double viewHeight = 0.0;
        double viewWidth = 0.0;
        double focusDistance = 0.0;
        double nearClip = 0.0;
        double farClip = 0.0;
    };

    KestrionCamera() = default;
    explicit KestrionCamera(const Settings& settings) noexcept : mSettings(settings) {}

    bool get_IsValid() const noexcept { return mSettings.isValid; }
    KestrionProjection get_Projection() const noexcept { return mSettings.projection; }
    // The view's vertical and horizontal extents.
    double get_ViewHeight() const noexcept { return mSettings.viewHeight; }
    double get_ViewWidth() const noexcept { return mSettings.viewWidth; }
    // The distance to the target.
    double get_FocusDistance() const noexcept { return mSettings.focusDistance; }
    double get_NearClip() const noexcept { return mSettings.nearClip; }
    double get_FarClip() const noexcept { return mSettings.farClip; }

private:
    Settings mSettings;
};

}  // namespace Velmora::Kestrion::Model
