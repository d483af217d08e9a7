// Pure rules of the device layer: medium sizes, tray levels, the supported
// model family and bounded text copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/medium_size.h"
#include "device/supported_device.h"
#include "device/text_copy.h"

namespace {

// Checks the device layer's pure functions against tables of values, without a printer or a
// network. Medium sizes and tray levels run as parameterized tests, where each row holds the
// inputs and the expected outputs. Those outputs are preset before the call, because the functions
// leave them alone when a rule does not apply and the rows check that as well. The OID and text
// copy tests call their functions directly and concentrate on null, empty and exactly fitting
// input.
struct MediumCase {
    std::int32_t unit, feed, xfeed;
    std::int32_t size, direction;  // expected, starting from 10000 / 1
};

class MediumSizeTest : public ::testing::TestWithParam<MediumCase> {};

TEST_P(MediumSizeTest, MapsDimensionsToCode) {
    const MediumCase& c = GetParam();
    // These presets are what a caller ends up with when no row of the size table matches.
    std::int32_t size = 10000, direction = 1;
    zil_media_dimension_to_medium_size(c.unit, c.feed, c.xfeed, &size, &direction);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(direction, c.direction);
}

// Both edges must lie within 2000 of a table row: 299000 is 2000 away from 297000 and matches,
// while 212100 is 2100 away from 210000 and does not. Where two rows are near enough the first one
// wins, so reordering the size table can change results.
INSTANTIATE_TEST_SUITE_P(
    Table, MediumSizeTest,
    ::testing::Values(
        MediumCase{4, 297000, 210000, 25, 3},       // A4 fed along the long edge
        MediumCase{4, 210000, 297000, 25, 2},       // A4 fed along the short edge
        MediumCase{4, 298900, 211900, 25, 3},       // both edges within tolerance
        MediumCase{4, 297000, 212100, 10000, 1},    // 2100 off: no row
        MediumCase{4, 299000, 212000, 25, 3},       // tolerance bounds are inclusive
        MediumCase{3, 297000, 210000, 10000, 1},    // other unit: unchanged
        MediumCase{4, -1, 210000, 10000, 1},        // unknown dimension
        MediumCase{4, 241300, 104775, 10017, 3},    // first of two near rows wins
        MediumCase{4, 279400, 215900, 1, 3},        // letter, first row
        MediumCase{4, 351000, 215000, 10025, 3},    // last row
        MediumCase{4, 0, 0, 10000, 1}));

// Only unit 8 is converted; any other unit leaves both outputs as they were.
struct LevelCase {
    std::int32_t unit, max_capacity, level;
    std::int32_t max_out, percent;  // expected, starting from -7 / -7
};

class MediumLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(MediumLevelTest, ConvertsSheetsOnly) {
    const LevelCase& c = GetParam();
    // Preset to -7 and not -1, since -1 is a real result meaning an unknown percentage.
    std::int32_t max_out = -7, percent = -7;
    zil_convert_medium_level(c.unit, c.max_capacity, c.level, &max_out, &percent);
    EXPECT_EQ(max_out, c.max_out);
    EXPECT_EQ(percent, c.percent);
}

// The percentage is cut: 1 of 250 is 0.4 and gives 0. A negative level or a capacity of 0 gives
// -1, yet the capacity itself is still passed on.
INSTANTIATE_TEST_SUITE_P(
    Table, MediumLevelTest,
    ::testing::Values(LevelCase{8, 250, 125, 250, 50}, LevelCase{8, 250, 1, 250, 0},
                      LevelCase{8, 250, -3, 250, -1}, LevelCase{8, 0, 10, 0, -1},
                      LevelCase{8, 100, 100, 100, 100},
                      LevelCase{7, 250, 125, -7, -7}));

TEST(LevelPercent, LargeLevelDoesNotOverflow) {
    // The capacity comes first, then the level. 100000000 times 100 is 10000000000, far beyond 32
    // bits, so the product needs a wider type.
    EXPECT_EQ(zil_level_percent(100000000, 100000000), 100);
    EXPECT_EQ(zil_level_percent(250, 125), 50);
}

TEST(SupportedDevice, FamilyRule) {
    struct {
        const char* oid;
        bool supported;
    } cases[] = {
        {"1.3.6.1.4.1.297.1.11.93.1.38.4.1", true},
        {"1.3.6.1.4.1.297.1.11.93.1.38.4.1.1", true},
        {"1.3.6.1.4.1.297.1.11.93.1.38.4.10", false},
        {"1.3.6.1.4.1.297.1.11.93.1.38.4", false},
        {"1.3.6.1.4.1.253.8.62.1", false},
        {"", false},
        {nullptr, false},
    };
    // A null or empty OID counts as unsupported, and so does the family's parent "...38.4", which
    // is one component short.
    for (const auto& c : cases) {
        EXPECT_EQ(zil_is_supported_device_oid(c.oid), c.supported) << (c.oid ? c.oid : "(null)");
    }
}

TEST(SupportedDevice, PrefixRule) {
    const char* dev = "1.3.6.1.4.1.297.1.11.93.1.38.4.1";
    // No prefix, whether null or empty, matches every OID.
    EXPECT_TRUE(zil_oid_has_prefix(dev, nullptr));
    EXPECT_TRUE(zil_oid_has_prefix(dev, ""));
    EXPECT_TRUE(zil_oid_has_prefix(dev, "1.3.6.1.4.1.297"));
    EXPECT_TRUE(zil_oid_has_prefix(dev, dev));
    EXPECT_FALSE(zil_oid_has_prefix(dev, "1.3.6.1.4.1.297.1.11.93.1.38.4.1.1"));
    EXPECT_FALSE(zil_oid_has_prefix(dev, "1.3.6.1.4.1.298"));
    // An empty OID has no component that a nonempty prefix could match.
    EXPECT_FALSE(zil_oid_has_prefix("", "1"));
}

TEST(TextCopy, CutsToFieldWithNul) {
    char field[8];
    // No zero byte is left in the field, so the terminator must come from the copy.
    std::memset(field, 'x', sizeof field);
    // No size is passed; the limit comes from the array itself, which a plain pointer could not
    // supply.
    zil_copy_text(field, "abc");
    EXPECT_STREQ(field, "abc");

    zil_copy_text(field, "0123456789");
    EXPECT_STREQ(field, "0123456");  // 7 characters and the NUL

    zil_copy_text(field, "0123456");  // exactly fits
    EXPECT_STREQ(field, "0123456");

    zil_copy_text(field, nullptr);
    EXPECT_STREQ(field, "");

    // 255 characters and the terminator fill the 256 bytes exactly, so nothing may be cut.
    std::string exact(255, 'a');
    char big[256];
    zil_copy_text(big, exact.c_str());
    EXPECT_EQ(std::strlen(big), 255u);
    EXPECT_EQ(big[255], '\0');
}

}  // namespace
