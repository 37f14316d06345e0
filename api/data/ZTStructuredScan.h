#pragma once

#include <cstdint>

#include "api/common/ZTColor.h"
#include "api/common/ZTScopedPointer.h"
#include "api/common/ZTVector3d.h"
#include "api/data/ZTEnumerations.h"
#include "api/data/ZTPixelIndex.h"
#include "api/data/ZTSphericalModel.h"
#include "platform/engine/ZTSharedPtr.h"
#include "platform/engine/ZTStructuredScan.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/String.h"

namespace Velmora::Zentara::Managed {

// One structured scan: its points are the pixels of a spherical grid, read
// and edited one at a time, addressed by pixel or by a position in the
// scan's coordinates that the engine maps to its pixel.
//
// Every pixel operation answers the engine's bool; outputs are written only
// on true. A position that is not finite addresses no pixel: false, and the
// engine is not asked.
class ZTStructuredScan {
public:
    // Without a scan until FromFile gives it one.
    ZTStructuredScan() = default;
    // Shares the engine scan: one more reference to it.
    explicit ZTStructuredScan(const Foundation::ZTSharedPtr<Data::ZTStructuredScan>& scanPtr);
    ZTStructuredScan(const ZTStructuredScan&) = delete;
    ZTStructuredScan& operator=(const ZTStructuredScan&) = delete;
    ZTStructuredScan(ZTStructuredScan&&) noexcept = default;
    ZTStructuredScan& operator=(ZTStructuredScan&&) noexcept = default;
    ~ZTStructuredScan() = default;

    // Replaces what the wrapper holds by the scan of the file; true when it
    // now holds one. A null or empty path answers false and changes nothing.
    bool FromFile(const Runtime::String& scanPath);

    bool Load();
    void Unload();
    bool IsLoaded() const;
    // loadError receives the engine's code whatever the answer.
    bool IsLoaded(ZTCode& loadError) const;
    bool Process();
    ZTCode Save();
    Runtime::String GetId() const;
    // Counts beyond 32 bits read as the largest 32-bit count.
    std::uint32_t GetSegmentCount() const;
    // Null when the scan has no model; otherwise a new wrapper with a
    // reference of its own.
    Runtime::Ref<ZTSphericalModel> GetSphericalModel() const;

    bool GetPosition(const ZTPixelIndex& pixel, ZTVector3d& pos) const;

    bool GetRange(const ZTPixelIndex& pixel, float& range) const;
    bool GetRange(const ZTVector3d& position, float& range) const;
    bool SetRange(const ZTPixelIndex& pixel, float range);
    bool SetRange(const ZTVector3d& position, float range);
    bool IsBadPoint(const ZTPixelIndex& pixel) const;
    bool IsBadPoint(const ZTVector3d& position) const;
    // No operation clears the mark.
    bool SetBadPoint(const ZTPixelIndex& pixel);
    bool SetBadPoint(const ZTVector3d& position);
    // Red, green and blue cross; alpha reads as 0 and is never written.
    bool GetColor(const ZTPixelIndex& pixel, ZTColor& color) const;
    bool GetColor(const ZTVector3d& position, ZTColor& color) const;
    bool SetColor(const ZTPixelIndex& pixel, const ZTColor& color);
    bool SetColor(const ZTVector3d& position, const ZTColor& color);
    bool GetNormalizedIntensity(const ZTPixelIndex& pixel, std::uint8_t& intensity) const;
    bool GetNormalizedIntensity(const ZTVector3d& position, std::uint8_t& intensity) const;
    bool SetNormalizedIntensity(const ZTPixelIndex& pixel, std::uint8_t intensity);
    bool SetNormalizedIntensity(const ZTVector3d& position, std::uint8_t intensity);
    // Normals are kept in single precision.
    bool GetNormal(const ZTPixelIndex& pixel, ZTVector3d& normal) const;
    bool GetNormal(const ZTVector3d& position, ZTVector3d& normal) const;
    bool SetNormal(const ZTPixelIndex& pixel, const ZTVector3d& normal);
    bool SetNormal(const ZTVector3d& position, const ZTVector3d& normal);
    bool GetSegmentId(const ZTPixelIndex& pixel, std::uint16_t& segmentId) const;
    bool GetSegmentId(const ZTVector3d& position, std::uint16_t& segmentId) const;
    bool SetSegmentId(const ZTPixelIndex& pixel, std::uint16_t segmentId);
    bool SetSegmentId(const ZTVector3d& position, std::uint16_t segmentId);

    void Dispose() noexcept { mStructuredScan.Dispose(); }

    static const char16_t kNullObjectText[];

private:
    Data::ZTStructuredScan& engine() const;

    ZTScopedPointer<Data::ZTStructuredScan> mStructuredScan;
};

}  // namespace Velmora::Zentara::Managed
