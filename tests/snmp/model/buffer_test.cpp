/*
 * Checks a growable byte buffer through assigning, appending, comparing and cloning, with each
 * buffer held by an owning handle. The first test takes one buffer from empty through text and
 * binary content back to empty, so its checks depend on the steps before them. The second changes
 * a buffer and its clone separately to show that they share no bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "model_test_util.h"
#include "snmp/model/buffer.h"

namespace {

TEST(Buffer, AssignAppendAndCompare) {
    BufferPtr buffer(lus_create_buffer(nullptr));
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->length(), 0u);
    EXPECT_EQ(buffer->data(), nullptr);
    EXPECT_TRUE(buffer->equals(nullptr, 0));
    EXPECT_TRUE(buffer->equals("x", 0));

    EXPECT_EQ(buffer->assign_text("abc"), 0);
    EXPECT_EQ(buffer->length(), 3u);
    EXPECT_STREQ(buffer->data(), "abc");
    EXPECT_FALSE(buffer->equals("x", 0)) << "0 bytes equal only an empty buffer";
    EXPECT_TRUE(buffer->equals_text("abc"));
    EXPECT_FALSE(buffer->equals_text("ab"));
    EXPECT_FALSE(buffer->equals_text(nullptr));

    EXPECT_EQ(buffer->append("d\0e", 3), 0);
    EXPECT_EQ(buffer->length(), 6u);
    // Index 6 is one past the content; the terminator is not counted in length().
    EXPECT_EQ(buffer->data()[6], '\0') << "data stays NUL-terminated";
    EXPECT_EQ(buffer_string(buffer.get()), std::string("abcd\0e", 6));
    EXPECT_EQ(buffer->append_text(nullptr), 0);
    EXPECT_EQ(buffer->append(nullptr, 0), 0);
    EXPECT_EQ(buffer->append_buffer(nullptr), 0);
    EXPECT_EQ(buffer->length(), 6u);

    // Appending a buffer to itself doubles it.
    EXPECT_EQ(buffer->append_buffer(buffer.get()), 0);
    EXPECT_EQ(buffer_string(buffer.get()), std::string("abcd\0eabcd\0e", 12));

    // Length 0 empties the buffer even with a non-null pointer, and data() is null again, as in a
    // new buffer.
    EXPECT_EQ(buffer->assign("xyz", 0), 0);
    EXPECT_EQ(buffer->length(), 0u);
    EXPECT_EQ(buffer->data(), nullptr);
    EXPECT_EQ(buffer->assign_text(nullptr), 0);
    EXPECT_EQ(buffer->length(), 0u);
}

TEST(Buffer, CloneIsIndependent) {
    BufferPtr buffer(lus_create_buffer(nullptr));
    buffer->assign_text("one");
    ILusBuffer* raw = nullptr;
    ASSERT_EQ(buffer->clone(&raw), 0);
    BufferPtr copy(raw);
    EXPECT_TRUE(copy->equals_buffer(buffer.get()));
    buffer->append_text("two");
    EXPECT_STREQ(copy->data(), "one");
    EXPECT_FALSE(copy->equals_buffer(buffer.get()));
    EXPECT_FALSE(copy->equals_buffer(nullptr));
    EXPECT_EQ(buffer->clone(nullptr), -2);

    // Many small appends keep every byte.
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        char c = static_cast<char>('a' + i % 26);
        expected += c;
        // Replaces the whole content with a text one byte longer each time, while the other buffer
        // only appends the new byte, so both ways of growing are followed up to 2000 added bytes.
        ASSERT_EQ(copy->assign(expected.data(), expected.size()), 0);
        ASSERT_EQ(buffer->append(&c, 1), 0);
    }
    EXPECT_EQ(buffer_string(buffer.get()), "onetwo" + expected);
    EXPECT_EQ(buffer_string(copy.get()), expected);
}

}  // namespace
