#pragma once

namespace Velmora::Zentara::Managed {

// How a reader, an estimate or an edit walks the points. Values are kept
// and passed on as given.
class ZTPointIteratorSettings {
public:
    ZTPointIteratorSettings() noexcept = default;
    ZTPointIteratorSettings(bool isReadOnly, bool isVisiblePointsOnly, double density) noexcept
        : _readOnly(isReadOnly), _visiblePointsOnly(isVisiblePointsOnly), _density(density) {}

    bool get_IsReadOnly() const noexcept { return _readOnly; }
    void set_IsReadOnly(bool value) noexcept { _readOnly = value; }
    bool get_IsVisiblePointsOnly() const noexcept { return _visiblePointsOnly; }
    void set_IsVisiblePointsOnly(bool value) noexcept { _visiblePointsOnly = value; }
    double get_Density() const noexcept { return _density; }
    void set_Density(double value) noexcept { _density = value; }

private:
    bool _readOnly = true;
    bool _visiblePointsOnly = false;
    double _density = -1.0;
};

}  // namespace Velmora::Zentara::Managed
