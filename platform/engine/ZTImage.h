#pragma once

#include <cstdint>

#include "kernel/foundation/KvGeHeapObject.h"
#include "platform/engine/ZTPixelTypes.h"

namespace Velmora::Zentara::Foundation {

// An image of some pixel type: its size, and what kind of pixels it holds.
class ZTImage : public KvGeHeapObject<ZTImage> {
public:
    enum Tinterpolation : std::int32_t { kNearest = 0, kBilinear = 1 };

    ZTImage() noexcept = default;
    ZTImage(std::uint64_t width, std::uint64_t height) noexcept : mWidth(width), mHeight(height) {}
    ZTImage(const ZTImage&) noexcept = default;
    virtual ~ZTImage();

    std::uint64_t getWidth() const noexcept { return mWidth; }
    std::uint64_t getHeight() const noexcept { return mHeight; }

    // A single bit per pixel type, so that sets of types fit in a mask.
    virtual std::int32_t getType() const = 0;
    virtual std::int32_t getLineLength() const = 0;
    virtual std::int32_t getNumberOfChannels() const = 0;
    virtual std::int32_t getNumberOfBitsPerChannel() const = 0;

protected:
    ZTImage& operator=(const ZTImage&) noexcept = default;

private:
    std::uint64_t mWidth = 0;
    std::uint64_t mHeight = 0;
};

template <class P>
struct ZTImagePixelTraits;

template <>
struct ZTImagePixelTraits<ZTGrayT<std::uint8_t>> {
    static constexpr std::int32_t type = 1, channels = 1, bits = 8;
};
template <>
struct ZTImagePixelTraits<ZTColor> {
    static constexpr std::int32_t type = 2, channels = 3, bits = 8;
};
template <>
struct ZTImagePixelTraits<ZTRGBA> {
    static constexpr std::int32_t type = 4, channels = 4, bits = 8;
};
template <>
struct ZTImagePixelTraits<ZTGrayT<std::uint16_t>> {
    static constexpr std::int32_t type = 8, channels = 1, bits = 16;
};
template <>
struct ZTImagePixelTraits<ZTGrayT<float>> {
    static constexpr std::int32_t type = 64, channels = 1, bits = 32;
};

// An image of pixels P. The line length is the number of bytes from one row
// to the next, as the image's owner gives it.
template <class P>
class ZTImageT : public ZTImage {
public:
    ZTImageT() noexcept = default;
    ZTImageT(std::uint64_t width, std::uint64_t height, std::int32_t lineLength) noexcept
        : ZTImage(width, height), mLineLength(lineLength) {}

    std::int32_t getType() const override { return ZTImagePixelTraits<P>::type; }
    std::int32_t getLineLength() const override { return mLineLength; }
    std::int32_t getNumberOfChannels() const override { return ZTImagePixelTraits<P>::channels; }
    std::int32_t getNumberOfBitsPerChannel() const override {
        return ZTImagePixelTraits<P>::bits;
    }

private:
    std::int32_t mLineLength = 0;
};

// Makes images of a requested type; the engine supplies the factories.
class IZTImageFactory : public KvGeHeapObject<IZTImageFactory> {
public:
    IZTImageFactory() noexcept = default;
    IZTImageFactory(const IZTImageFactory&) noexcept = default;
    IZTImageFactory& operator=(const IZTImageFactory&) noexcept { return *this; }
    virtual ~IZTImageFactory();

    // A new image of the given type code, or null when the type is not made here.
    virtual ZTImage* createImage(std::int32_t type, std::uint64_t width,
                                 std::uint64_t height) const = 0;
};

}  // namespace Velmora::Zentara::Foundation
