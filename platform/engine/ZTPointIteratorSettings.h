#pragma once

#include "kernel/foundation/KvGeHeapObject.h"

namespace Velmora::Zentara::Data {

// How an iteration walks the points of a project or scan.
//
// Density is the share of points to keep: a value strictly between 0 and 1
// thins the points evenly and deterministically by their index; any other
// value (0, negative, 1 or more, not-a-number) keeps every point.
// Visible points only skips the points a user edit marks deleted.
// A read-only iteration hands out no write accessor.
class ZTPointIteratorSettings : public KvGeHeapObject<ZTPointIteratorSettings> {
public:
    ZTPointIteratorSettings() noexcept = default;
    ~ZTPointIteratorSettings() = default;

    void setIsVisiblePointsOnly(bool visibleOnly) noexcept { mVisiblePointsOnly = visibleOnly; }
    void setDensity(double density) noexcept { mDensity = density; }
    void setIsReadOnly(bool readOnly) noexcept { mReadOnly = readOnly; }

    bool isVisiblePointsOnly() const noexcept { return mVisiblePointsOnly; }
    double getDensity() const noexcept { return mDensity; }
    bool isReadOnly() const noexcept { return mReadOnly; }

private:
    bool mVisiblePointsOnly = false;
    bool mReadOnly = true;
    double mDensity = 1.0;
};

}  // namespace Velmora::Zentara::Data
