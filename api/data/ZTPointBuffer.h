#pragma once

#include <cstdint>

#include "api/common/ZTColor.h"
#include "api/common/ZTScopedPointer.h"
#include "api/common/ZTVector3d.h"
#include "api/data/ZTEnumerations.h"
#include "platform/engine/ZTPointBuffer.h"
#include "platform/runtime/List.h"
#include "platform/runtime/Ref.h"

namespace Velmora::Zentara::Managed {

// Builds and reads an engine point buffer: positions and optional
// attributes in parallel arrays indexed by the point's number. The buffer
// is made here, through the kernel's allocation hooks, and belongs to this
// wrapper alone.
//
// Operations on one point answer the engine's bool; outputs are written
// only on true. A bulk setter copies the list into a temporary native array
// and answers false, without reaching the engine, when that array cannot be
// had; a null list is the runtime's null-reference error.
class ZTPointBuffer {
public:
    ZTPointBuffer();
    ZTPointBuffer(const ZTPointBuffer&) = delete;
    ZTPointBuffer& operator=(const ZTPointBuffer&) = delete;
    ZTPointBuffer(ZTPointBuffer&&) noexcept = default;
    ZTPointBuffer& operator=(ZTPointBuffer&&) noexcept = default;
    virtual ~ZTPointBuffer() = default;

    std::uint32_t GetSize() const;
    void Resize(std::uint32_t size);
    void Clear();
    ZTCoordinateType GetCoordinateType() const;
    void SetCoordinateType(ZTCoordinateType type);
    bool AddAttribute(ZTAttributeType attribute);
    bool RemoveAttribute(ZTAttributeType attribute);
    bool HasAttribute(ZTAttributeType attribute) const;
    // The point index takes 64 bits here; the engine checks it whole.
    bool SetColumnIndexAt(std::uint64_t index, std::uint32_t columnIndex);
    bool SetRowIndexAt(std::uint64_t index, std::uint32_t rowIndex);
    bool GetColumnIndexAt(std::uint64_t index, std::uint32_t& columnIndex) const;
    bool GetRowIndexAt(std::uint64_t index, std::uint32_t& rowIndex) const;

    virtual void AppendPosition(const ZTVector3d& point);
    virtual bool SetPositionAt(std::uint32_t index, const ZTVector3d& point);
    virtual bool GetPositionAt(std::uint32_t index, ZTVector3d& point) const;
    virtual bool HasNormal() const;
    virtual bool SetNormalAt(std::uint32_t index, const ZTVector3d& normal);
    virtual bool GetNormalAt(std::uint32_t index, ZTVector3d& normal) const;
    virtual bool HasClassification() const;
    virtual bool SetClassificationAt(std::uint32_t index, std::uint8_t classification);
    virtual bool GetClassificationAt(std::uint32_t index, std::uint8_t& classification) const;
    virtual bool HasColor() const;
    virtual bool SetColorAt(std::uint32_t index, const ZTColor& color);
    virtual bool GetColorAt(std::uint32_t index, ZTColor& color) const;
    virtual bool HasIntensity() const;
    virtual bool SetIntensityAt(std::uint32_t index, std::uint8_t intensity);
    virtual bool GetIntensityAt(std::uint32_t index, std::uint8_t& intensity) const;
    virtual bool HasSegmentId() const;
    // Counts beyond 16 bits become the largest 16-bit count, never a small one.
    virtual void SetNumberOfSegments(std::uint32_t numberOfSegments);
    virtual std::uint16_t GetNumberOfSegments() const;
    virtual bool AreSegmentIdsValid() const;
    virtual bool SetSegmentIdAt(std::uint32_t index, std::uint16_t segment);
    virtual bool GetSegmentIdAt(std::uint32_t index, std::uint16_t& segment) const;
    virtual bool HasTimeStamp() const;
    virtual bool SetTimeStampAt(std::uint32_t index, double timeStamp);
    virtual bool GetTimeStampAt(std::uint32_t index, double& timeStamp) const;

    bool SetPositions(const Runtime::Ref<Runtime::List<ZTVector3d>>& points);
    bool SetNormals(const Runtime::Ref<Runtime::List<ZTVector3d>>& normals);
    bool SetColors(const Runtime::Ref<Runtime::List<ZTColor>>& colors);
    bool SetClassifications(const Runtime::Ref<Runtime::List<std::uint8_t>>& classifications);
    bool SetIntensities(const Runtime::Ref<Runtime::List<std::uint8_t>>& intensities);
    bool SetSegmentIds(const Runtime::Ref<Runtime::List<std::uint16_t>>& segmentIds);
    bool SetTimeStamps(const Runtime::Ref<Runtime::List<double>>& timeStamps);
    bool SetColumnIndices(const Runtime::Ref<Runtime::List<std::uint32_t>>& columnIndices);
    bool SetRowIndices(const Runtime::Ref<Runtime::List<std::uint32_t>>& rowIndices);

    void Dispose() noexcept { mPointBuffer.Dispose(); }

    static const char16_t kNullObjectText[];

private:
    Data::ZTPointBuffer& engine() const;

    ZTScopedPointer<Data::ZTPointBuffer> mPointBuffer;
};

}  // namespace Velmora::Zentara::Managed
