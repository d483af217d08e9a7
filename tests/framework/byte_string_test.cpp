/*
 * Checks how CLucByteString stores, grows, edits, compares and hands over its text. Content alone
 * cannot show whether a buffer was kept, replaced, shared or moved, so many tests also compare
 * capacities and the addresses c_str() returns. Operations that may need memory report 0 on
 * success. The tests build their own strings and depend on no order among themselves.
 */
#include "framework/byte_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The capacity counts the terminating zero: a length of 63 fills a class of 64, while a length of
// 64 needs 65 bytes and moves on to 128.
struct CapacityCase {
    std::size_t length;
    std::size_t capacity;
};

class ByteStringCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(ByteStringCapacity, AssignGrowsToItsClass) {
    const CapacityCase c = GetParam();
    const std::string text(c.length, 'x');
    CLucByteString s;
    ASSERT_EQ(s.assign(text.c_str()), 0);
    EXPECT_EQ(s.length(), c.length);
    EXPECT_EQ(s.capacity(), c.capacity);
    EXPECT_EQ(std::string(s.c_str()), text);
}

// The lengths sit on both sides of each class boundary. Classes double from 64 to 1024; from a
// length of 1024 on, the capacity is exactly the length plus one, as in 5000 and 5001.
INSTANTIATE_TEST_SUITE_P(Classes, ByteStringCapacity,
                         ::testing::Values(CapacityCase{1, 64}, CapacityCase{63, 64}, CapacityCase{64, 128},
                                           CapacityCase{127, 128}, CapacityCase{128, 256}, CapacityCase{255, 256},
                                           CapacityCase{256, 512}, CapacityCase{511, 512}, CapacityCase{512, 1024},
                                           CapacityCase{1023, 1024}, CapacityCase{1024, 1025},
                                           CapacityCase{5000, 5001}));

// Default, empty-text and null-text construction all end at the same array with capacity 0, so an
// empty string still has a readable c_str().
TEST(ByteString, EmptyStringsShareOneStaticArray) {
    CLucByteString a;
    CLucByteString b("");
    CLucByteString c(static_cast<const char*>(nullptr));
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.c_str(), c.c_str());
    EXPECT_STREQ(a.c_str(), "");
    // Operations on the shared array never write into it.
    a.erase(0, 3);
    a.clear();
    // The terminator is not part of the content, so searching for a zero byte finds nothing.
    EXPECT_EQ(a.find('\0'), CLucByteString::npos);
    EXPECT_STREQ(b.c_str(), "");
    CLucByteString moved(std::move(b));
    EXPECT_EQ(moved.c_str(), a.c_str());
}

TEST(ByteString, AssignThatFitsKeepsTheBuffer) {
    CLucByteString s(std::string(100, 'a').c_str());
    const char* buffer = s.c_str();
    ASSERT_EQ(s.capacity(), 128u);
    ASSERT_EQ(s.assign("short"), 0);
    EXPECT_EQ(s.c_str(), buffer);
    EXPECT_EQ(s.capacity(), 128u);
    EXPECT_STREQ(s.c_str(), "short");
    // 127 characters and the terminator fill the 128 bytes exactly, so the buffer stays. The 128
    // characters assigned further down need 129 bytes and force the next class, 256.
    ASSERT_EQ(s.assign(std::string(127, 'b').c_str()), 0);
    EXPECT_EQ(s.c_str(), buffer);
    ASSERT_EQ(s.assign(""), 0);  // emptying keeps the buffer too
    EXPECT_EQ(s.c_str(), buffer);
    EXPECT_EQ(s.length(), 0u);
    ASSERT_EQ(s.assign(std::string(128, 'c').c_str()), 0);
    EXPECT_EQ(s.capacity(), 256u);
}

// The source lies inside the destination here. The bytes must survive the overlapping copy, and
// the old buffer must not be given up before they are read.
TEST(ByteString, AssignFromItsOwnBuffer) {
    CLucByteString s("hello world");
    ASSERT_EQ(s.assign(s.c_str() + 6), 0);
    EXPECT_STREQ(s.c_str(), "world");
    const std::string longer(70, 'q');
    CLucByteString t(longer.c_str());
    ASSERT_EQ(t.assign(t.c_str(), t.length()), 0);
    EXPECT_EQ(std::string(t.c_str()), longer);
}

TEST(ByteString, AppendForms) {
    CLucByteString s;
    ASSERT_EQ(s.append("abc"), 0);
    ASSERT_EQ(s.append('d'), 0);
    ASSERT_EQ(s.append(CLucByteString("ef")), 0);
    ASSERT_EQ(s.append("ghXYZ", 2), 0);
    // A null text appends nothing and counts as success.
    ASSERT_EQ(s.append(static_cast<const char*>(nullptr)), 0);
    EXPECT_STREQ(s.c_str(), "abcdefgh");
    EXPECT_EQ(s.length(), 8u);
    EXPECT_EQ(s.capacity(), 64u);

    // Growing across a class boundary keeps the content.
    std::string expected = "abcdefgh";
    // The length goes from 8 to 68, so the buffer of 64 is outgrown on the way; checking the whole
    // text shows that the earlier characters came along.
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(s.append('z'), 0);
        expected += 'z';
    }
    EXPECT_EQ(std::string(s.c_str()), expected);
    EXPECT_EQ(s.capacity(), 128u);
}

TEST(ByteString, SelfAppendDoublesWithinAndAcrossClasses) {
    CLucByteString s("abc");
    ASSERT_EQ(s.append(s), 0);
    EXPECT_STREQ(s.c_str(), "abcabc");
    const std::string forty(40, 'k');
    CLucByteString t(forty.c_str());
    // The source is the very buffer being replaced: 80 characters and the terminator exceed 64, so
    // the text must be copied out before the old buffer goes.
    ASSERT_EQ(t.append(t), 0);  // 80 characters: the buffer is replaced
    EXPECT_EQ(std::string(t.c_str()), forty + forty);
    EXPECT_EQ(t.capacity(), 128u);
    ASSERT_EQ(t.append(t.c_str(), t.length()), 0);
    EXPECT_EQ(t.length(), 160u);
}

TEST(ByteString, FindAndErase) {
    CLucByteString s("a.b.c");
    EXPECT_EQ(s.find('.'), 1u);
    EXPECT_EQ(s.find('.', 2), 3u);
    EXPECT_EQ(s.find('x'), CLucByteString::npos);
    EXPECT_EQ(s.find('a', 99), CLucByteString::npos);

    // A count that reaches past the end is cut to what is left, as with 100 at position 4. A
    // position equal to the length removes nothing.
    struct Case {
        std::size_t pos, count;
        const char* expected;
    };
    const Case cases[] = {{0, 2, "b.c"}, {1, 2, "a.c"}, {3, CLucByteString::npos, "a.b"},
                          {4, 100, "a.b."}, {5, 1, "a.b.c"}, {0, 0, "a.b.c"}, {0, 5, ""}};
    for (const Case& c : cases) {
        CLucByteString t("a.b.c");
        t.erase(c.pos, c.count);
        EXPECT_STREQ(t.c_str(), c.expected) << c.pos << "," << c.count;
        EXPECT_EQ(t.length(), std::string(c.expected).size());
    }
}

// Bytes compare as unsigned values, so 0xff ranks above 'a'; as signed characters the order would
// be reversed. A string that is a prefix of another sorts first, and a null text sorts below "x".
TEST(ByteString, CompareOrdersByBytes) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {{"abc", "abc", 0}, {"abc", "abd", -1}, {"abd", "abc", 1}, {"ab", "abc", -1},
                          {"abc", "ab", 1},  {"", "", 0},         {"", "a", -1},   {"\xff", "a", 1}};
    // Only the sign of the result is compared, so compare() is free to return other magnitudes.
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const Case& c : cases) {
        CLucByteString a(c.a), b(c.b);
        EXPECT_EQ(sign(a.compare(b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(a.compare(c.b)), c.sign) << c.a << " vs text " << c.b;
    }
    CLucByteString a("x");
    EXPECT_GT(a.compare(static_cast<const char*>(nullptr)), 0);
    EXPECT_TRUE(a == "x");
    EXPECT_TRUE(a == CLucByteString("x"));
}

TEST(ByteString, CopyAndMove) {
    CLucByteString a("text");
    CLucByteString b(a);
    EXPECT_NE(a.c_str(), b.c_str());
    EXPECT_STREQ(b.c_str(), "text");
    CLucByteString c;
    c = a;
    EXPECT_STREQ(c.c_str(), "text");
    // The address is noted before the moves so that both move construction and move assignment can
    // be shown to pass on this same buffer instead of copying it.
    const char* buffer = a.c_str();
    CLucByteString d(std::move(a));
    EXPECT_EQ(d.c_str(), buffer);
    EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(a.capacity(), 0u);
    c = std::move(d);
    EXPECT_EQ(c.c_str(), buffer);
    CLucByteString& same = c;
    c = same;  // self-assignment keeps the content
    EXPECT_STREQ(c.c_str(), "text");
}

// Three characters plus npos - 1 wraps around to 1 in size_t, which would look as if it fitted.
// The call must refuse with -3 before reading the one-character source, and the string gives up
// its old content and buffer.
TEST(ByteString, LengthThatCannotBeHeldLeavesTheStringEmpty) {
    CLucByteString s("abc");
    EXPECT_EQ(s.append("x", CLucByteString::npos - 1), -3);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.capacity(), 0u);
}

}  // namespace
