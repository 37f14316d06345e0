#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTBuffer.h"
#include "platform/engine/ZTDataEnums.h"
#include "platform/engine/ZTVectorT.h"

namespace Velmora::Zentara::Data {

// A column store of points: the positions and each attribute the buffer
// carries are parallel arrays indexed by the point's number, and stay in
// step: every column always holds getSize() entries, and a resize or an
// append gives new points zeroed attributes. Positions are always carried;
// other attributes are added and removed one at a time.
//
// Operations on one point answer false for a point past the end or an
// attribute the buffer does not carry; outputs are then left alone.
// Whole-column setters want as many values as there are points, except for
// positions, which set the number of points. The coordinate type is a
// label: positions are not converted when it changes.
class ZTPointBuffer : public KvGeHeapObject<ZTPointBuffer> {
public:
    using Vector = Foundation::ZTVector3T<double>;
    using Color = Foundation::ZTVector4T<unsigned char>;
    template <class T>
    using Buffer = Foundation::ZTBuffer<T>;

    ZTPointBuffer() noexcept = default;
    virtual ~ZTPointBuffer();

    virtual void appendPositions(const Buffer<Vector>& positions);
    virtual void appendPosition(const Vector& position);
    virtual bool setPositions(const Buffer<Vector>& positions);
    virtual bool setPositionsAt(unsigned int first, const Buffer<Vector>& positions);
    virtual const Buffer<Vector>* getPositions() const;
    virtual bool setPositionAt(unsigned int index, const Vector& position);
    virtual bool getPositionAt(unsigned int index, Vector& position) const;

    virtual bool hasNormal() const;
    virtual bool setNormals(const Buffer<Vector>& normals);
    virtual bool setNormalsAt(unsigned int first, const Buffer<Vector>& normals);
    virtual const Buffer<Vector>* getNormals() const;
    virtual bool setNormalAt(unsigned int index, const Vector& normal);
    virtual bool getNormalAt(unsigned int index, Vector& normal) const;

    virtual bool hasClassification() const;
    virtual bool setClassifications(const Buffer<unsigned char>& classifications);
    virtual bool setClassificationsAt(unsigned int first,
                                      const Buffer<unsigned char>& classifications);
    virtual const Buffer<unsigned char>* getClassifications() const;
    virtual bool setClassificationAt(unsigned int index, unsigned char classification);
    virtual bool getClassificationAt(unsigned int index, unsigned char& classification) const;

    virtual bool hasColor() const;
    virtual bool setColors(const Buffer<Color>& colors);
    virtual bool setColorsAt(unsigned int first, const Buffer<Color>& colors);
    virtual const Buffer<Color>* getColors() const;
    virtual bool setColorAt(unsigned int index, const Color& color);
    virtual bool getColorAt(unsigned int index, Color& color) const;

    virtual bool hasIntensity() const;
    virtual bool setIntensities(const Buffer<unsigned char>& intensities);
    virtual bool setIntensitiesAt(unsigned int first, const Buffer<unsigned char>& intensities);
    virtual const Buffer<unsigned char>* getIntensities() const;
    virtual bool setIntensityAt(unsigned int index, unsigned char intensity);
    virtual bool getIntensityAt(unsigned int index, unsigned char& intensity) const;

    virtual bool hasSegmentId() const;
    virtual void setNumberOfSegments(unsigned short count);
    virtual unsigned short getNumberOfSegments() const;
    // Carried, and every id below the number of segments.
    virtual bool areSegmentIdsValid() const;
    virtual bool setSegmentIds(const Buffer<unsigned short>& segmentIds);
    virtual bool setSegmentIdsAt(unsigned int first, const Buffer<unsigned short>& segmentIds);
    virtual const Buffer<unsigned short>* getSegmentIds() const;
    virtual bool setSegmentIdAt(unsigned int index, unsigned short segmentId);
    virtual bool getSegmentIdAt(unsigned int index, unsigned short& segmentId) const;

    virtual bool hasTimeStamp() const;
    virtual bool setTimeStamps(const Buffer<double>& timeStamps);
    virtual bool setTimeStampsAt(unsigned int first, const Buffer<double>& timeStamps);
    virtual const Buffer<double>* getTimeStamps() const;
    virtual bool setTimeStampAt(unsigned int index, double timeStamp);
    virtual bool getTimeStampAt(unsigned int index, double& timeStamp) const;

    unsigned int getSize() const noexcept { return mPositions.getSize(); }
    // Every column to n points; nothing changes when storage fails.
    void resize(unsigned int n) noexcept;
    // No points; the attributes carried stay.
    void clear() noexcept;
    ZTCoordinateType getCoordinateType() const noexcept { return mCoordinateType; }
    void setCoordinateType(ZTCoordinateType type) noexcept { mCoordinateType = type; }

    // One attribute per call; false for None, End, combinations, removing
    // positions, and storage that fails.
    bool addAttribute(ZTAttributeType attribute) noexcept;
    bool removeAttribute(ZTAttributeType attribute) noexcept;
    bool hasAttribute(ZTAttributeType attribute) const noexcept;

    bool setColumnIndexAt(unsigned long long index, unsigned int column) noexcept;
    bool setRowIndexAt(unsigned long long index, unsigned int row) noexcept;
    bool getColumnIndexAt(unsigned long long index, unsigned int& column) const noexcept;
    bool getRowIndexAt(unsigned long long index, unsigned int& row) const noexcept;

    // Arrays of `count` elements; positions and normals three doubles each,
    // colours four bytes each.
    bool setPositions(const double* xyz, unsigned long long count) noexcept;
    bool setNormals(const double* xyz, unsigned long long count) noexcept;
    bool setColors(const unsigned char* rgba, unsigned long long count) noexcept;
    bool setClassifications(const unsigned char* values, unsigned long long count) noexcept;
    bool setIntensities(const unsigned char* values, unsigned long long count) noexcept;
    bool setSegmentIds(const unsigned short* values, unsigned long long count) noexcept;
    bool setTimeStamps(const double* values, unsigned long long count) noexcept;
    bool setColumnIndices(const unsigned int* values, unsigned long long count) noexcept;
    bool setRowIndices(const unsigned int* values, unsigned long long count) noexcept;

private:
    bool carries(ZTAttributeType attribute) const noexcept {
        return (mAttributes & static_cast<std::int32_t>(attribute)) != 0;
    }
    template <class F>
    void forEachColumn(F&& f) noexcept;
    // Every column carried to n entries, new ones zeroed; false, and nothing
    // changed, when storage fails.
    bool fit(std::uint64_t n) noexcept;

    Buffer<Vector> mPositions;
    Buffer<Vector> mNormals;
    Buffer<unsigned char> mClassifications;
    Buffer<Color> mColors;
    Buffer<unsigned char> mIntensities;
    Buffer<unsigned short> mSegmentIds;
    Buffer<double> mTimeStamps;
    Buffer<unsigned int> mRowIndices;
    Buffer<unsigned int> mColumnIndices;
    std::int32_t mAttributes = static_cast<std::int32_t>(ZTAttributeType::Position);
    unsigned short mSegmentCount = 0;
    ZTCoordinateType mCoordinateType = ZTCoordinateType::Cartesian;
};

}  // namespace Velmora::Zentara::Data
