// What the zil tool prints: the error table, display forms of device texts
// (reversible, valid UTF-8), level bars, MIB words, JSON.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "error_text.h"
#include "json_output.h"
#include "printer_words.h"
#include "text_form.h"
#include "zil.h"

namespace {

using namespace zil_tool;

TEST(ErrorText, EveryPublicCodeHasItsOwnSentence) {
    // Nothing ties this list to zil.h, so a code added there has to be added here by hand.
    const std::int32_t codes[] = {ZIL_E_VERSION_FORMAT, ZIL_E_INVALID_ARG, ZIL_E_NO_MEMORY,   ZIL_E_NOT_SUPPORTED,
                                  ZIL_E_NOT_AVAILABLE,  ZIL_E_NO_DEVICE,   ZIL_E_LOAD_FAILED, ZIL_E_INDEX_RANGE,
                                  ZIL_E_SOCKET_CREATE,  ZIL_E_SOCKET_BIND, ZIL_E_TIMEOUT,     ZIL_E_RECEIVE,
                                  ZIL_E_SEND,           ZIL_E_CANNOT_SPLIT, ZIL_E_SNMPV3,     ZIL_E_DECODE,
                                  ZIL_E_INDEX_ARC};
    std::set<std::string> seen;
    for (std::int32_t code : codes) {
        const char* sentence = error_sentence(code);
        // Fatal, because building a std::string from a null pointer in the next step would be
        // undefined.
        ASSERT_NE(sentence, nullptr) << code;
        // insert reports false for a text that is already in the set, which is how two codes with
        // one sentence are found.
        EXPECT_TRUE(seen.insert(sentence).second) << "shared sentence for " << code;
    }
    // SNMP error statuses that SNMPv3 exchanges pass through.
    EXPECT_NE(std::string(error_sentence(2)).find("noSuchName"), std::string::npos);
    EXPECT_NE(std::string(error_sentence(18)).find("inconsistentName"), std::string::npos);
}

TEST(ErrorText, GeneralFailureNamesEachOfItsMeanings) {
    // -1 is the version format and the library's general failure alike: a
    // sentence naming one of them would mislead about the others.
    const std::string sentence = error_sentence(ZIL_E_VERSION_FORMAT);
    for (const char* meaning : {"version", "address", "socket", "internal"}) {
        EXPECT_NE(sentence.find(meaning), std::string::npos) << meaning;
    }
}

TEST(ErrorText, FailureMessageIsOneSentenceWithTheCode) {
    EXPECT_EQ(failure_message("cannot open the printer at 10.0.0.5", ZIL_E_TIMEOUT),
              "cannot open the printer at 10.0.0.5: the device did not answer within the time-out and retries "
              "(error -203).");
    // A code outside the table must still give a full sentence with its number, so that the user
    // has something to report.
    EXPECT_EQ(failure_message("discovery failed", -999),
              "discovery failed: the library reported an unknown error (error -999).");
}

TEST(TextForm, DisplayTextKeepsUtf8AndEscapesTheRest) {
    struct Case {
        std::string bytes;
        std::string shown;
    };
    // A backslash is doubled so that a literal one can be told from an escape when the text is
    // read back. Control characters are escaped although they are valid UTF-8: a tab becomes \x09.
    const Case cases[] = {
        {"report.pdf", "report.pdf"},
        {"Bericht-\xC3\xBC.txt", "Bericht-\xC3\xBC.txt"},  // UTF-8 ü passes
        {"G\xE9rard01", "G\\xE9rard01"},                   // Latin-1 é is not UTF-8
        {"H\xFC\xFF", "H\\xFC\\xFF"},
        {"a\\b", "a\\\\b"},
        {"tab\there\n", "tab\\x09here\\x0A"},
        {"\xE2\x82", "\\xE2\\x82"},            // cut sequence
        {"\xC0\xAF", "\\xC0\\xAF"},            // overlong
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},   // surrogate
    };
    for (const Case& c : cases) {
        // The second argument is the size of the field, here with room for the ending NUL.
        EXPECT_EQ(display_text(c.bytes.c_str(), c.bytes.size() + 1), c.shown);
        std::string back;
        // Reading the shown form back must give the original bytes; cancelling a job by its
        // printed identifier rests on this.
        ASSERT_TRUE(parse_display_text(c.shown, &back)) << c.shown;
        EXPECT_EQ(back, c.bytes);
    }
    // A field filled to its last byte without a NUL stops at the field's end.
    const char full[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(display_text(full), "abcd");
}

TEST(TextForm, EveryByteRoundTrips) {
    std::string all;
    // Starts at 1 because a zero byte ends the field. In rising order no lead byte is followed by
    // a continuation byte, so the bytes from 0x80 up form no valid UTF-8 and each has to go
    // through an escape.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::string back;
    ASSERT_TRUE(parse_display_text(display_text(all.c_str(), all.size() + 1), &back));
    EXPECT_EQ(back, all);
}

TEST(TextForm, MalformedEscapesAreRefused) {
    // A lone backslash, too few digits, digits that are not hex, an escaped NUL and unknown
    // letters are refused. The NUL is refused although well formed, as a text that ends at NUL
    // could not carry it.
    for (const char* bad : {"a\\", "\\x4", "\\xZZ", "\\x00", "\\n", "a\\q"}) {
        std::string out = "unchanged";
        EXPECT_FALSE(parse_display_text(bad, &out)) << bad;
        // The result is written only on success, so a caller's old value survives a refused text.
        EXPECT_EQ(out, "unchanged");
    }
}

TEST(TextForm, LevelsAndBars) {
    struct Case {
        std::int32_t level, max;
        int percent;
    };
    // Percentages are rounded to the nearest: 1 of 500 is 0.2 and gives 0, 3 of 500 is 0.6 and
    // gives 1. A level above the maximum is held at 100. A negative level, or a maximum of zero or
    // less, gives -1 for no percentage.
    const Case cases[] = {{600, 1000, 60}, {1, 500, 0}, {3, 500, 1}, {500, 500, 100}, {900, 500, 100},
                          {-3, 100, -1},   {-2, 100, -1}, {10, 0, -1}, {10, -2, -1}};
    for (const Case& c : cases) EXPECT_EQ(level_percent(c.level, c.max), c.percent) << c.level << "/" << c.max;
    // The default bar has 20 cells, so 60% fills 12. Values outside 0 to 100 are held at the ends,
    // which draws -1 as an empty bar.
    EXPECT_EQ(level_bar(60), "[############--------]");
    EXPECT_EQ(level_bar(0, 4), "[----]");
    EXPECT_EQ(level_bar(150, 4), "[####]");
    EXPECT_EQ(level_bar(-5, 4), "[----]");
}

TEST(TextForm, DatesAndHex) {
    EXPECT_EQ(date_time_text(ZilDateTime{2008, 6, 18, 0, 30, 5}), "2008-06-18 00:30:05");
    // A date of all zeros counts as not set and gives no text.
    EXPECT_EQ(date_time_text(ZilDateTime{}), "");
    // The length is given because the first byte is zero and would otherwise end the string at
    // once.
    EXPECT_EQ(hex_bytes(std::string("\x00\x80\xff", 3)), "0080ff");
}

TEST(PrinterWords, DetectedErrorStateBitsFromTheHighBit) {
    struct Case {
        std::uint8_t state[4];
        std::vector<std::string> words;
    };
    // Bit 0 is the high bit of the first byte. In 05 02 the set bits are 5, 7 and 14, which gives
    // three words in that order. 01 in the second byte is bit 15, which has no word and is shown
    // by its number.
    const Case cases[] = {
        {{0x00, 0x80, 0, 0}, {"input tray missing"}},
        {{0x80, 0, 0, 0}, {"low paper"}},
        {{0x05, 0x02, 0, 0}, {"jammed", "service requested", "overdue preventive maintenance"}},
        {{0, 0x01, 0, 0}, {"condition 15"}},
        {{0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(detected_errors(c.state), c.words);
}

TEST(PrinterWords, CodesAndSubUnitStatus) {
    EXPECT_STREQ(printer_status_word(3), "idle");
    // An unknown code gives an empty word and not a null pointer; the next line turns that into
    // the number.
    EXPECT_STREQ(printer_status_word(9), "");
    EXPECT_EQ(word_or_number(printer_status_word(9), 9), "9");
    EXPECT_STREQ(device_type_word(152), "vendor device");
    EXPECT_STREQ(charset_word(106), "UTF-8");
    EXPECT_EQ(sub_unit_status_text(0), "available, idle");
    // The low part is a state code and 8, 16 and 32 are flags added to it: 4 is available and
    // active, and 8 adds the non-critical alert.
    EXPECT_EQ(sub_unit_status_text(4 | 8), "available, active, non-critical alert");
    EXPECT_EQ(sub_unit_status_text(3 | 16 | 32), "unavailable, broken, critical alert, off-line");
    EXPECT_EQ(sub_unit_status_text(-1), "unknown");
}

TEST(JsonOutput, NestedValuesAndQuoting) {
    std::ostringstream out;
    // 4000000000 does not fit a signed 32-bit number and must not come out negative. The keys are
    // not in alphabetical order, so the expected text also shows that they keep the order given.
    write_json(out, Json{{"name", "a\"b\\c\x01"},
                         {"n", -203},
                         {"big", std::uint32_t{4000000000u}},
                         {"list", Json::array({true, nullptr, Json::object()})},
                         {"empty", Json::array()}});
    EXPECT_EQ(out.str(),
              "{\n"
              "  \"name\": \"a\\\"b\\\\c\\u0001\",\n"
              "  \"n\": -203,\n"
              "  \"big\": 4000000000,\n"
              "  \"list\": [\n"
              "    true,\n"
              "    null,\n"
              "    {}\n"
              "  ],\n"
              "  \"empty\": []\n"
              "}\n");
}

TEST(ToolText, DisplayWidthCountsColumnsNotBytes) {
    struct Case {
        const char* text;
        std::size_t width;
    };
    // Bytes that form no valid UTF-8 count one column each. The literal with the stray byte is
    // split in two, because the b would otherwise be read as another digit of the hex escape.
    const Case cases[] = {
        {"", 0},
        {"Black Toner", 11},
        {"T\xc3\xb3ner", 5},              // two-byte o with acute
        {"\xe9\xbb\x92\xe8\x89\xb2", 4},  // two wide CJK characters
        {"e\xcc\x81", 1},                 // e and a combining acute accent
        {"\xef\xbc\xa1", 2},             // fullwidth A
        {"\xf0\x9d\x90\x80", 1},        // U+1D400 bold A: four bytes, one column
        {"\xf0\x9f\x98\x80", 2},        // U+1F600: wide
        {"a\xff" "b", 3},                 // a stray byte counts one
        {"\xc0\xaf", 2},                  // overlong form: two stray bytes
        {"\xe9\xbb", 2},                  // cut sequence
        {"\xed\xa0\x80", 3},             // surrogate
        {"\xe2\x80\x8b", 0},             // zero-width space
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zil_tool::display_width(c.text), c.width);
    }
    // The text is four bytes but three columns, so two spaces bring it to five.
    EXPECT_EQ(zil_tool::pad_to_width("\xe9\xbb\x92x", 5), "\xe9\xbb\x92x  ");
    // A text that is already wider is returned whole, never cut.
    EXPECT_EQ(zil_tool::pad_to_width("too wide", 3), "too wide");
}

}  // namespace
