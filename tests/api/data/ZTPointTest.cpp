/*
 * Checks how a managed point is filled from an engine accessor, how it prints, and how iteration
 * settings turn into their engine form. RecordingAccessor plays the engine's part: it returns
 * fixed values and logs each call by name, so a test can compare the exact sequence the point's
 * constructor makes. The text tests compare whole strings or cut out a single line, and one
 * switches the number format for the rest of its scope. The settings test uses no accessor and
 * reads the values back from the converted object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "api/data/ZTPoint.h"
#include "api/data/ZTPointIteratorSettings.h"
#include "api/data/ZTPointReading.h"
#include "platform/runtime/NumberFormat.h"

namespace {

namespace M = Velmora::Zentara::Managed;
namespace F = Velmora::Zentara::Foundation;
namespace D = Velmora::Zentara::Data;

// An accessor that records which of its operations were asked, in order.
class RecordingAccessor final : public D::IZTPointAccessor {
public:
    // Set these before constructing the point: its constructor reads the accessor at once, as the
    // call log shows.
    bool classified = true;
    bool intense = true;
    float intensity = 12.5f;
    // Mutable because the accessor's operations are const and still have to append their names.
    mutable std::vector<std::string> calls;

    // The comma operator runs the logging first and then yields the value to return. The overrides
    // below use the same form.
    bool hasClassification() const override { return log("hasClassification"), classified; }
    bool hasIntensity() const override { return log("hasIntensity"), intense; }
    // Returns a reference, so the position has to be a member that lives as long as the accessor
    // and cannot be a temporary like the colour or the normal.
    const F::ZTVector3T<double>& getPosition() const override {
        log("getPosition");
        return mPosition;
    }
    F::ZTVector4T<std::uint8_t> getColor() const override {
        return log("getColor"), F::ZTVector4T<std::uint8_t>(10, 20, 30, 40);
    }
    // Unrelated to the raw intensity of 12.5, so a point that computed this value itself instead
    // of asking would be caught.
    std::uint8_t getNormalizedIntensity() const override {
        return log("getNormalizedIntensity"), 77;
    }
    float getIntensity() const override { return log("getIntensity"), intensity; }
    F::ZTVector3T<double> getNormal() const override {
        return log("getNormal"), F::ZTVector3T<double>(0.0, 0.6, 0.8);
    }
    std::uint8_t getClassification() const override { return log("getClassification"), 6; }
    bool isDeleted() const override { return log("isDeleted"), true; }
    std::int32_t getRegion() const override { return log("getRegion"), -3; }
    bool isReadOnly() const override { return log("isReadOnly"), false; }

private:
    void log(const char* name) const { calls.emplace_back(name); }
    F::ZTVector3T<double> mPosition{1.0, -2.0, 3.25};
};

std::string text(const M::ZTPoint& point) { return point.ToString().toUtf8(); }

TEST(ZTPointTest, ReadsTheAccessorInOrderAndSkipsWhatThePointLacks) {
    RecordingAccessor full;
    const M::ZTPoint point(full);
    // The whole sequence is compared, so a changed order, a repeated read or an additional one
    // fails. Each has-query comes directly before the value it decides about.
    EXPECT_EQ(full.calls, (std::vector<std::string>{
                              "getPosition", "getNormal", "getColor", "isDeleted", "isReadOnly",
                              "hasClassification", "getClassification", "hasIntensity",
                              "getIntensity", "getNormalizedIntensity", "getRegion"}));
    EXPECT_EQ(point.get_Position().z, 3.25);
    EXPECT_EQ(point.get_Normal().y, 0.6);
    EXPECT_EQ(point.get_Color().a, 40);
    EXPECT_TRUE(point.get_Deleted());
    EXPECT_FALSE(point.get_ReadOnly());
    EXPECT_TRUE(point.get_HasClassification());
    EXPECT_EQ(point.get_Classification(), 6);
    EXPECT_TRUE(point.get_HasItensity());
    EXPECT_EQ(point.get_Intensity(), 12.5f);
    EXPECT_EQ(point.get_NormalizedIntensity(), 77);
    EXPECT_EQ(point.get_Region(), -3);
    // The accessor has no operation for the index, so it stays 0 until set_Index is called.
    EXPECT_EQ(point.get_Index(), 0u);

    RecordingAccessor bare;
    bare.classified = false;
    bare.intense = false;
    const M::ZTPoint plain(bare);
    // Nine calls instead of eleven: getClassification and getIntensity are gone, while the
    // normalized intensity is read even without an intensity.
    EXPECT_EQ(bare.calls, (std::vector<std::string>{"getPosition", "getNormal", "getColor",
                                                    "isDeleted", "isReadOnly",
                                                    "hasClassification", "hasIntensity",
                                                    "getNormalizedIntensity", "getRegion"}));
    EXPECT_FALSE(plain.get_HasClassification());
    // The accessor would still answer 6 here and 12.5 for the intensity, so the zeros confirm that
    // the values were never taken from it.
    EXPECT_EQ(plain.get_Classification(), 0);
    EXPECT_FALSE(plain.get_HasItensity());
    EXPECT_EQ(plain.get_Intensity(), 0.0f);
    EXPECT_EQ(plain.get_NormalizedIntensity(), 77);
}

TEST(ZTPointTest, TextOfADefaultAndOfAFullPoint) {
    // The comparison is exact, so labels, padding and the final line break are all part of what
    // must stay the same.
    EXPECT_EQ(text(M::ZTPoint()),
              "Point info:\n"
              "Position:            (0.0000, 0.0000, 0.0000)\n"
              "Normal:              (0.0000, 0.0000, 0.0000)\n"
              "Color:               (0, 0, 0, 0)\n"
              "Deleted:             No\n"
              "Read Only:           No\n"
              "Classification:      Has no classification\n"
              "Intensity:           Has no itensity\n"
              "NormalizedIntensity: 0\n"
              "Region:              0\n"
              "Index                0\n");

    RecordingAccessor full;
    M::ZTPoint point(full);
    // The largest 64-bit value prints with all its digits only if the index is formatted as
    // unsigned and never narrowed.
    point.set_Index(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(text(point),
              "Point info:\n"
              "Position:            (1.0000, -2.0000, 3.2500)\n"
              "Normal:              (0.0000, 0.6000, 0.8000)\n"
              "Color:               (10, 20, 30, 40)\n"
              "Deleted:             Yes\n"
              "Read Only:           No\n"
              "Classification:      6\n"
              "Intensity:           12.5\n"
              "NormalizedIntensity: 77\n"
              "Region:              -3\n"
              "Index                18446744073709551615\n");
}

// The intensity line is the runtime's general text of a 32-bit float.
TEST(ZTPointTest, IntensityTextHasSevenSignificantDigits) {
    struct Case {
        float value;
        const char* text;
    };
    // 1234567 has seven digits and prints in full, 12345678 has eight and is rounded to
    // 1.234568E+07. Exponents appear from 1E+07 upward and below 0.0001, and negative zero loses
    // its sign.
    const Case cases[] = {
        {0.0f, "0"},          {-0.0f, "0"},           {1.0f, "1"},
        {0.1f, "0.1"},        {1.0f / 3.0f, "0.3333333"}, {-2.75f, "-2.75"},
        {1234567.0f, "1234567"}, {12345678.0f, "1.234568E+07"}, {1e7f, "1E+07"},
        {0.0001f, "0.0001"},  {0.00001f, "1E-05"},    {1.5e-6f, "1.5E-06"},
        {3.4028235e38f, "3.402823E+38"}, {INFINITY, "Infinity"}, {NAN, "NaN"},
    };
    for (const Case& c : cases) {
        M::ZTPoint point;
        // Without this flag the line would read as having no intensity, whatever value is set.
        point.set_HasItensity(true);
        point.set_Intensity(c.value);
        const std::string all = text(point);
        // The run of spaces belongs to the search text. It keeps the label from matching inside
        // the NormalizedIntensity line, where a single space follows the colon.
        const std::string label = "Intensity:           ";
        const auto at = all.find(label);
        // Must be fatal, because the position computed from a failed search would be meaningless.
        ASSERT_NE(at, std::string::npos);
        const auto from = at + label.size();
        EXPECT_EQ(all.substr(from, all.find('\n', from) - from), c.text) << c.value;
    }

    Runtime::NumberFormat comma;
    comma.decimalSeparator = u",";
    // A sign other than the minus shows that the format is really consulted, both for the float
    // and for the integer region below.
    comma.negativeSign = u"~";
    Runtime::CultureGuard culture(comma);
    M::ZTPoint point;
    point.set_HasItensity(true);
    point.set_Intensity(-0.5f);
    point.set_Region(-1);
    EXPECT_NE(text(point).find("Intensity:           ~0,5\n"), std::string::npos);
    EXPECT_NE(text(point).find("Region:              ~1\n"), std::string::npos);
}

TEST(ZTPointIteratorSettingsTest, DefaultsAndValuesReachTheEngineUnchanged) {
    const M::ZTPointIteratorSettings defaults;
    EXPECT_TRUE(defaults.get_IsReadOnly());
    EXPECT_FALSE(defaults.get_IsVisiblePointsOnly());
    EXPECT_EQ(defaults.get_Density(), -1.0);

    const D::ZTPointIteratorSettings engine = M::orvixIterationSettings(defaults);
    EXPECT_TRUE(engine.isReadOnly());
    EXPECT_FALSE(engine.isVisiblePointsOnly());
    EXPECT_EQ(engine.getDensity(), -1.0);

    for (double density : {-7.5, 0.0, 0.25, 3.0}) {
        // Negative, zero and larger densities pass through alike, so the conversion must not clamp
        // them or treat -7.5 as the default -1.
        const M::ZTPointIteratorSettings given(false, true, density);
        const D::ZTPointIteratorSettings e = M::orvixIterationSettings(given);
        EXPECT_FALSE(e.isReadOnly());
        EXPECT_TRUE(e.isVisiblePointsOnly());
        EXPECT_EQ(e.getDensity(), density);
        // The optional second argument replaces the density of the settings: -7.5 becomes 0.0.
        EXPECT_EQ(M::orvixIterationSettings(given, 0.0).getDensity(), 0.0);
    }
}

}  // namespace
