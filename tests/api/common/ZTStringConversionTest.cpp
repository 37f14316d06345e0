/*
 * Round-trips text between managed strings and engine strings along a wide and an ANSI path, and
 * checks a tolerance comparison of doubles. The wide path must restore the text exactly. The ANSI
 * path may lose characters, so its tests state the bytes expected. Null and empty input meet in
 * the same empty engine string.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "api/common/ZTStringConversion.h"

namespace {

using namespace Velmora::Zentara::Managed;
using Runtime::String;

TEST(StringConversion, WidePathKeepsEveryCharacter) {
    const String texts[] = {String(u"plain"), String(u"C:\\Scans\\\u00e9t\u00e9 \u4e2d\u6587"),
                            String(u"\U0001F600 \u0100 \u20ac")};
    for (const String& s : texts) {
        const auto engine = convertFromDotNetUnicode(s);
        EXPECT_EQ(engine.getLength(), s.get_Length());
        EXPECT_EQ(convertFromOrvixUnicode(engine), s) << s;
    }
}

TEST(StringConversion, AnsiPathReplacesWhatTheCodePageCannotHold) {
    const String s(u"caf\u00e9 \u20ac \u4e2d \U0001F600");
    const auto engine = convertFromDotNetAnsi(s);
    // Each UTF-16 unit the code page lacks becomes one question mark: the Chinese character gives
    // one, the emoji, a surrogate pair, gives two. The euro sign survives as byte 0x80.
    EXPECT_STREQ(engine.getString(), "caf\xe9 \x80 ? ??");
    EXPECT_EQ(convertFromOrvixANSI(engine), String(u"caf\u00e9 \u20ac ? ??"));
    const String held(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0} \u00ff");
    EXPECT_EQ(convertFromOrvixANSI(convertFromDotNetAnsi(held)), held);
}

TEST(StringConversion, EmptyAndNull) {
    const String empty(u"");
    for (const auto& engine : {convertFromDotNetAnsi(empty), convertFromDotNetUnicode(empty),
                               convertFromDotNetAnsi(String()), convertFromDotNetUnicode(String())}) {
        EXPECT_EQ(engine.getLength(), 0u);
        EXPECT_EQ(convertFromOrvixANSI(engine), empty);
        EXPECT_EQ(convertFromOrvixUnicode(engine), empty);
        // Null does not survive the trip: a null string comes back empty and non-null.
        EXPECT_FALSE(convertFromOrvixANSI(engine).isNull());
    }
}

TEST(StringConversion, AreDoublesEqual) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(areDoublesEqual(0.0, 1e-07)) << "bound included";
    EXPECT_TRUE(areDoublesEqual(-5e-08, 5e-08));
    EXPECT_FALSE(areDoublesEqual(0.0, 2e-07));
    EXPECT_FALSE(areDoublesEqual(nan, nan));
    EXPECT_FALSE(areDoublesEqual(0.0, nan));
    // Infinity minus infinity is NaN, which lies within no bound, so equal infinities count as
    // different.
    EXPECT_FALSE(areDoublesEqual(std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::infinity()));
}

}  // namespace
