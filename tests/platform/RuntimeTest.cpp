/*
 * Checks the value types of the Runtime library: strings with their UTF-8 and Windows-1252
 * conversions, number formatting, exception texts, and the Ref and List containers. The tests
 * share no state of their own; each builds its values, converts or formats them, and compares the
 * result with a literal. Number results depend on a culture held per thread, so the culture test
 * changes it inside a scope and then checks that the default is back. Other tests rely on that
 * default being in force.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>

#include "platform/runtime/AnsiCodePage.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/List.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/String.h"

namespace {

using Runtime::String;

TEST(RuntimeString, NullIsNotEmpty) {
    const String null;
    const String empty(u"");
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty.isNull());
    EXPECT_NE(null, empty);
    EXPECT_EQ(null, String(static_cast<const char16_t*>(nullptr)));
    EXPECT_TRUE(String::IsNullOrEmpty(null));
    EXPECT_TRUE(String::IsNullOrEmpty(empty));
    EXPECT_EQ(null.c_str(), nullptr);
    EXPECT_EQ(empty.get_Length(), 0u);
    EXPECT_THROW(null.get_Length(), Runtime::NullReferenceException);
    // A null operand adds nothing in a concatenation and does not throw, unlike get_Length on a
    // null string just above.
    EXPECT_EQ(null + String(u"a") + null, String(u"a"));
}

TEST(RuntimeString, Utf8RoundTrip) {
    const std::u16string text = u"a\u00e9\u20ac\U0001F600z";
    const String s(text);
    EXPECT_EQ(s.get_Length(), text.size());
    EXPECT_EQ(String::fromUtf8(s.toUtf8()), s);
    // The text is six UTF-16 units, since the last symbol before z takes a surrogate pair, but
    // eleven bytes: 1 + 2 + 3 + 4 + 1.
    EXPECT_EQ(s.toUtf8(), "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z");
    // Malformed input does not stop decoding.
    EXPECT_EQ(String::fromUtf8("a\xff" "b\xe2\x82"), String(u"a\uFFFDb\uFFFD"));
    // A lone high surrogate has no UTF-8 form, so it is written as U+FFFD, whose bytes are ef bf
    // bd.
    EXPECT_EQ(String(std::u16string(1, char16_t(0xD800))).toUtf8(), "\xef\xbf\xbd");
}

TEST(AnsiCodePage, Windows1252) {
    std::string all;
    // Zero is left out, so byte b stands at index b - 1; the lookups below subtract one for that
    // reason.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::u16string decoded = Runtime::AnsiCodePage::decode(all);
    EXPECT_EQ(decoded.size(), all.size());
    EXPECT_EQ(Runtime::AnsiCodePage::encode(decoded), all) << "every byte survives";
    EXPECT_EQ(decoded[0x80 - 1], u'\u20ac');
    EXPECT_EQ(decoded[0x9F - 1], u'\u0178');
    // Windows-1252 assigns no character to 0x81. Decoding keeps it as the control code of the same
    // value, which lets it encode back to the same byte.
    EXPECT_EQ(decoded[0x81 - 1], u'\u0081');
    EXPECT_EQ(decoded[0xE9 - 1], u'\u00e9');
    // Five units give five question marks: one each for the first three characters and one for
    // each half of the surrogate pair. U+0080 fails too, because byte 0x80 already stands for the
    // euro sign.
    EXPECT_EQ(Runtime::AnsiCodePage::encode(u"\u0100\u0080\u4e2d\U0001F600"), "?????");
}

TEST(NumberFormat, FixedDecimals) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    // The sign is decided after rounding: -0.00001 becomes plain zero, while -0.00005 rounds away
    // from zero and keeps its minus. In the 17-decimal case the sum is cut to 15 significant
    // digits and the remaining places are filled with zeros, so the binary error of 0.1 + 0.2 does
    // not show.
    const Case cases[] = {
        {1.23456, 4, "1.2346"},
        {-2, 4, "-2.0000"},
        {0, 4, "0.0000"},
        {-0.0, 4, "0.0000"},
        {-0.00001, 4, "0.0000"},  // rounds to zero and loses its sign
        {0.00005, 4, "0.0001"},   // half away from zero
        {-0.00005, 4, "-0.0001"},
        {9.99995, 4, "10.0000"},
        {123456789.5, 0, "123456790"},
        {1e20, 2, "100000000000000000000.00"},
        {0.1 + 0.2, 17, "0.30000000000000000"},  // 15 significant digits
        {1e-300, 4, "0.0000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Runtime::formatFixed(c.value, c.decimals).toUtf8(), c.expected) << c.value;
    }
}

TEST(NumberFormat, GeneralForm) {
    struct Case {
        double value;
        const char* expected;
    };
    // Values are shown with up to 15 significant digits. The pairs 1e14 and 1e15, and 0.0001 and
    // 0.00001, stand on both sides of the switch to exponent form, where the exponent has a sign
    // and at least two digits.
    const Case cases[] = {
        {0.5, "0.5"},
        {2, "2"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {123456789.123456789, "123456789.123457"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {1.5e300, "1.5E+300"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Runtime::formatGeneral(c.value).toUtf8(), c.expected) << c.value;
    }
    EXPECT_EQ(Runtime::formatInteger(-42).toUtf8(), "-42");
    // The magnitude of the smallest 64-bit value does not fit in the signed type, so formatting by
    // plain negation would overflow here.
    EXPECT_EQ(Runtime::formatInteger(std::numeric_limits<std::int64_t>::min()).toUtf8(),
              "-9223372036854775808");
}

TEST(NumberFormat, CultureIsPerThreadAndRestored) {
    Runtime::NumberFormat comma;
    comma.decimalSeparator = u",";
    comma.negativeSign = u"\u2212";
    {
        // The guard puts the comma culture in force for this thread until the inner scope ends.
        Runtime::CultureGuard guard(comma);
        EXPECT_EQ(Runtime::formatFixed(1.23456, 4), String(u"1,2346"));
        EXPECT_EQ(Runtime::formatFixed(-2, 1), String(u"\u22122,0"));
        EXPECT_EQ(Runtime::formatGeneral(0.5), String(u"0,5"));
        std::string elsewhere;
        // The new thread starts with the default culture although the guard is active here. It is
        // joined before the result is read, so the two threads never touch the string at once.
        std::thread([&] { elsewhere = Runtime::formatGeneral(0.5).toUtf8(); }).join();
        EXPECT_EQ(elsewhere, "0.5");
    }
    EXPECT_EQ(Runtime::formatFixed(1.23456, 4), String(u"1.2346"));
}

TEST(RuntimeExceptions, DefaultMessages) {
    EXPECT_EQ(Runtime::NullReferenceException().get_Message(),
              String(u"Object reference not set to an instance of an object."));
    EXPECT_EQ(Runtime::NullReferenceException(String(u"OrVix Project object is null.")).get_Message(),
              String(u"OrVix Project object is null."));
    EXPECT_EQ(Runtime::ArgumentNullException().get_Message(), String(u"Value cannot be null."));
    const Runtime::ArgumentNullException named(String(u"Spatial filter can't be null!"));
    EXPECT_EQ(named.get_ParamName(), String(u"Spatial filter can't be null!"));
    // The single argument is taken as the parameter name, not as the message; it is appended to
    // the default text on a second line.
    EXPECT_EQ(named.get_Message(),
              String(u"Value cannot be null.\r\nParameter name: Spatial filter can't be null!"));
    EXPECT_STREQ(Runtime::NotImplementedException().what(),
                 "The method or operation is not implemented.");
    static const char kText[] = "thrown text";
    const Runtime::NativeException native(kText);
    // Two character pointers are compared here by address, so the exception must hand back the
    // very pointer it was given, not a copy of the text.
    EXPECT_EQ(native.thrownText(), kText);
    EXPECT_EQ(native.get_Message(), String(u"External component has thrown an exception."));
}

struct Base {
    virtual ~Base() = default;
    int value = 1;
};
struct Derived : Base {};

TEST(RuntimeRef, NullAccessRaisesTheNullReferenceError) {
    Runtime::Ref<Base> none;
    EXPECT_TRUE(none == nullptr);
    EXPECT_THROW((void)none->value, Runtime::NullReferenceException);
    // The object is held through its base type, and refCast below goes by the type it was created
    // with: it succeeds for this one and gives an empty reference for a plain Base.
    Runtime::Ref<Base> some = Runtime::makeRef<Derived>();
    EXPECT_EQ(some->value, 1);
    EXPECT_TRUE(Runtime::refCast<Derived>(some));
    EXPECT_FALSE(Runtime::refCast<Derived>(Runtime::makeRef<Base>()));

    Runtime::List<int> list;
    list.Add(3);
    list.Add(4);
    EXPECT_EQ(list.get_Count(), 2);
    EXPECT_EQ(list[1], 4);
    // Index 2 equals the count, the first position past the end.
    EXPECT_THROW((void)list[2], std::out_of_range);
}

}  // namespace
