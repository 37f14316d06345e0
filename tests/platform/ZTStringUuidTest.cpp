/*
 * Checks the two text-related value types of the engine: ZTString, which holds a wide and a narrow
 * form of one text, and ZTUUID, which converts between 16 bytes, a plain lower-case form and a
 * braced upper-case form. The UUID tests go from bytes to text and back through both parsers, then
 * feed them malformed text, for which the answer is the nil value and not an error.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/engine/ZTString.h"
#include "platform/engine/ZTUUID.h"

namespace {

using namespace Velmora::Zentara::Foundation;

TEST(ZTString, KeepsBothFormsOfTheSameLength) {
    const char16_t wide[] = u"Caf\u00e9 \u20ac \u0100 \U0001F600";
    const ZTString s(wide);
    EXPECT_EQ(std::u16string(s.getWString()), std::u16string(wide));
    EXPECT_EQ(s.getLength(), std::u16string(wide).size());
    EXPECT_EQ(std::strlen(s.getString()), s.getLength());
    // The narrow form is Windows-1252, with one byte for each UTF-16 unit. U+0100 has no byte
    // there and becomes one question mark, the surrogate pair two, so both forms are 11 long.
    EXPECT_STREQ(s.getString(), "Caf\xe9 \x80 ? ??");
    EXPECT_STREQ(static_cast<const char*>(s), s.getString());

    const ZTString narrow("Caf\xe9 \x80");
    EXPECT_EQ(std::u16string(narrow.getWString()), u"Caf\u00e9 \u20ac");
    EXPECT_EQ(narrow.getLength(), 6u);

    // Null and empty input both end as an empty string whose two forms can be read without a null
    // check.
    for (const ZTString& empty :
         {ZTString(), ZTString(static_cast<const char*>(nullptr)),
          ZTString(static_cast<const char16_t*>(nullptr)), ZTString("")}) {
        EXPECT_EQ(empty.getLength(), 0u);
        EXPECT_STREQ(empty.getString(), "");
        EXPECT_EQ(empty.getWString()[0], u'\0');
    }
}

TEST(ZTUUID, TextFormsParseBack) {
    const ZTUUID id(ZTUUID::Bytes{0x0f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78, 0x87, 0x96, 0xa5,
                                  0xb4, 0xc3, 0xd2, 0xe1, 0xf0});
    // The bytes appear in their stored order in every group, with no swapping in the first three:
    // 0x69, 0x78 gives 6978.
    EXPECT_STREQ(id.getString(), "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    const ZTString legacy = id.toLegacyString();
    EXPECT_STREQ(legacy.getString(), "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");

    EXPECT_EQ(ZTUUID::fromLegacyString(legacy.getString(), legacy.getLength()), id);
    EXPECT_EQ(ZTUUID(id.getString()), id);
    EXPECT_EQ(ZTUUID(legacy.getString()), id);
    // Either parser accepts either form, so the braces and the letter case do not matter.
    EXPECT_EQ(ZTUUID::fromLegacyString(id.getString(), std::strlen(id.getString())), id);

    ZTUUID copy;
    copy = id;
    EXPECT_EQ(copy, id);
    EXPECT_STREQ(copy.getString(), id.getString());
}

TEST(ZTUUID, MalformedTextGivesNil) {
    const ZTUUID nil = ZTUUID::nil();
    EXPECT_EQ(ZTUUID(), nil);
    EXPECT_STREQ(nil.toLegacyString().getString(), "{00000000-0000-0000-0000-000000000000}");
    // Each entry breaks one rule, and both parsers must refuse it. Since nil is also a valid
    // value, a caller cannot tell bad text from a text of zeros.
    const char* bad[] = {
        "",
        "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f",     // short
        "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0a",   // long
        "0f1e2d3c+4b5a-6978-8796-a5b4c3d2e1f0",    // separator
        "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1fg",    // digit
        "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0",   // one brace
        "(0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0)",  // other brackets
    };
    for (const char* text : bad) {
        EXPECT_EQ(ZTUUID(text), nil) << text;
        EXPECT_EQ(ZTUUID::fromLegacyString(text, std::strlen(text)), nil) << text;
    }
    EXPECT_EQ(ZTUUID(static_cast<const char*>(nullptr)), nil);
    EXPECT_EQ(ZTUUID::fromLegacyString(nullptr, 38), nil);
    // Only `length` characters are read.
    const char* longer = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}trailing";
    // The braced form is 36 characters plus two braces, so 38 stops right after the closing brace;
    // 39 takes in the next letter and makes the text too long.
    EXPECT_NE(ZTUUID::fromLegacyString(longer, 38), nil);
    EXPECT_EQ(ZTUUID::fromLegacyString(longer, 39), nil);
}

}  // namespace
