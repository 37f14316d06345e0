/*
 * Checks that typed images report the type code, channel count and bit depth of their pixel type,
 * and that the size and line length given to the constructor survive a copy. Images are examined
 * through the ZTImage base, and the allocation counter confirms that creating and deleting them
 * goes through the hooks.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/ZTImage.h"
#include "tests/support/KvGeTestHooks.h"

namespace {

using namespace Velmora::Zentara::Foundation;

TEST(ZTImage, TypedImagesDescribeTheirPixels) {
    struct Case {
        ZTImage* image;
        std::int32_t type, channels, bits;
    };
    const Case cases[] = {
        {new ZTImageT<ZTGrayT<std::uint8_t>>(3, 2, 3), 1, 1, 8},
        {new ZTImageT<ZTColor>(3, 2, 9), 2, 3, 8},
        {new ZTImageT<ZTRGBA>(3, 2, 12), 4, 4, 8},
        {new ZTImageT<ZTGrayT<std::uint16_t>>(3, 2, 6), 8, 1, 16},
        {new ZTImageT<ZTGrayT<float>>(3, 2, 12), 64, 1, 32},
    };
    std::int32_t mask = 0;
    for (const Case& c : cases) {
        ASSERT_NE(c.image, nullptr);
        EXPECT_EQ(c.image->getType(), c.type);
        EXPECT_EQ(c.image->getNumberOfChannels(), c.channels);
        EXPECT_EQ(c.image->getNumberOfBitsPerChannel(), c.bits);
        EXPECT_EQ(c.image->getWidth(), 3u);
        EXPECT_EQ(c.image->getHeight(), 2u);
        // The line length is in bytes: for ZTRGBA, 3 pixels * 4 channels * 8 bits / 8 = 12, the
        // value passed above.
        EXPECT_EQ(c.image->getLineLength(), 3 * c.channels * c.bits / 8);
        EXPECT_EQ(mask & c.type, 0) << "type codes are distinct bits";
        mask |= c.type;
    }
    EXPECT_EQ(kvtest::AllocationCounter::live(), 5) << "images come from the hooks";
    // Deletion goes through the base pointer; the live count must fall from five to zero.
    for (const Case& c : cases) delete c.image;
    EXPECT_EQ(kvtest::AllocationCounter::live(), 0);
}

TEST(ZTImage, DefaultAndCopiedSize) {
    const ZTImageT<ZTRGBA> empty;
    EXPECT_EQ(empty.getWidth(), 0u);
    EXPECT_EQ(empty.getHeight(), 0u);
    EXPECT_EQ(empty.getType(), 4);
    const ZTImageT<ZTRGBA> sized(640, 480, 2560);
    const ZTImageT<ZTRGBA> copy(sized);
    EXPECT_EQ(copy.getWidth(), 640u);
    EXPECT_EQ(copy.getHeight(), 480u);
    EXPECT_EQ(copy.getLineLength(), 2560);
}

}  // namespace
