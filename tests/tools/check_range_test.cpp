// The monitoring-plugins threshold ranges of `zil check`: which values each
// form alerts on, its ends included, and the forms refused with a sentence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_range.h"

namespace {

using zil_tool::parse_threshold_range;
using zil_tool::range_alerts;
using zil_tool::ThresholdRange;

// Each form is tried just outside and exactly on its ends. Without "@" the ends are quiet, with it
// they alert: 10 is quiet for "10:20" and alerts for "@10:20".
TEST(CheckRange, AlertsAsTheGuidelinesSay) {
    struct Case {
        const char* text;
        // Values that must alert; empty for "~:", which has no bound on either side and so can
        // never alert.
        std::vector<double> alert;
        std::vector<double> quiet;
    };
    const Case cases[] = {
        {"10", {-0.1, 10.1, 100}, {0, 5, 10}},                  // outside 0..10
        {"20:", {19.9, 0, -5}, {20, 20.1, 100}},                // below 20
        {"~:10", {10.1, 100}, {10, 0, -1e9}},                   // above 10
        {"10:20", {9.9, 20.1}, {10, 15, 20}},                   // outside 10..20
        {"@10:20", {10, 15, 20}, {9.9, 20.1}},                  // inside 10..20, ends included
        {"@5", {0, 5}, {-0.1, 5.1}},                            // inside 0..5
        {":7", {-1, 7.5}, {0, 7}},                              // no start: 0
        {"-5:-1", {-6, 0}, {-5, -3, -1}},                       // negative ends
        {"2.5:7.5", {2.4, 7.6}, {2.5, 7.5}},                    // fractions
        {"~:", {}, {-1e9, 0, 1e9}},                             // unbounded both ways
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ThresholdRange r;
        std::string sentence;
        ASSERT_TRUE(parse_threshold_range(c.text, &r, &sentence)) << sentence;
        // The range keeps its text as written, so it can be printed again unchanged instead of
        // being rebuilt from the parsed numbers.
        EXPECT_EQ(r.text, c.text);
        for (double v : c.alert) EXPECT_TRUE(range_alerts(r, v)) << v;
        for (double v : c.quiet) EXPECT_FALSE(range_alerts(r, v)) << v;
    }
    EXPECT_FALSE(range_alerts(ThresholdRange(), -1e9)) << "a range not given never alerts";
}

// Some of these would pass a plain strtod, such as "1e2" and "inf", so the parser has to be
// stricter than the C library. "~" is accepted as a start only, which is why "10:~" is refused.
TEST(CheckRange, MalformedRangesAreRefused) {
    struct Case {
        const char* text;
        const char* sentence;
    };
    const Case cases[] = {
        {"", "\"\" is not a threshold range: use N, N:, ~:N, N:M or @N:M"},
        {"@", "\"@\" is not a threshold range"},
        {"abc", "\"abc\" is not a threshold range"},
        {"20%", "\"20%\" is not a threshold range"},
        {"1e2", "\"1e2\" is not a threshold range"},
        {"inf", "\"inf\" is not a threshold range"},
        {"1:2:3", "\"1:2:3\" is not a threshold range"},
        {"10:~", "\"10:~\" is not a threshold range"},
        {"1..2", "\"1..2\" is not a threshold range"},
        {"20:10", "the threshold range \"20:10\" ends below its start"},
        {"@-1:-2", "the threshold range \"@-1:-2\" ends below its start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ThresholdRange r;
        // A marker that shows whether a refused text leaves the caller's range as it was, so that
        // an earlier value survives a bad one.
        r.text = "untouched";
        std::string sentence;
        EXPECT_FALSE(parse_threshold_range(c.text, &r, &sentence));
        // Searching backwards from position 0 can match only at the start, so this compares a
        // prefix; the first row alone spells out the list of accepted forms.
        EXPECT_EQ(sentence.rfind(c.sentence, 0), 0u) << sentence;
        EXPECT_EQ(r.text, "untouched");
    }
}

}  // namespace
