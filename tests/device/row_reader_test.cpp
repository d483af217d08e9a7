// CZilRowReader over rows built from model objects as a walk hands them out
// (one PDU per row, values in column order). Its memory failure is in
// tests/oom/oom_paths_test.cpp, where allocations can be made to fail.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/row_values.h"
#include "support/row_builder.h"

namespace {

using Row = RowBuilder;

TEST(RowReader, ReadsColumnsInOrder) {
    Row row;
    row.integer(-5).gauge(4000000000u).text(std::string("Tray\0junk", 9)).text("ABCDEF").text("Long description", "1.3.6.1.9.2.7");
    CZilRowReader reader(row.pdu());
    std::int32_t i = 0;
    std::uint32_t u = 0;
    char text[16] = "x";
    std::uint8_t bytes[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(reader.read_int(&i));
    EXPECT_EQ(i, -5);
    EXPECT_TRUE(reader.read_uint(&u));
    EXPECT_EQ(u, 4000000000u);
    EXPECT_TRUE(reader.read_text(text, sizeof text));
    EXPECT_STREQ(text, "Tray");
    EXPECT_TRUE(reader.read_bytes(bytes, sizeof bytes));
    const std::uint8_t want[8] = {'A', 'B', 'C', 'D', 'E', 'F', 0, 0};
    EXPECT_EQ(std::memcmp(bytes, want, sizeof want), 0);
    luc::Owned<ILusOid> oid;
    const luc::Owned<ILusValue> value = reader.take(&oid);
    ASSERT_TRUE(value);
    ASSERT_TRUE(oid);
    EXPECT_STREQ(oid->text(), "1.3.6.1.9.2.7");
    char cut[5];
    EXPECT_EQ(zil_value_text(value.get(), cut, sizeof cut), 0);
    EXPECT_STREQ(cut, "Long");
    EXPECT_EQ(reader.status(), 0);
}

// A row with fewer values than columns: the reads past its end answer false
// and leave their outputs as they were; that is no failure.
TEST(RowReader, ShortRowLeavesTheRestAsItWas) {
    Row row;
    row.integer(3);
    CZilRowReader reader(row.pdu());
    std::int32_t i = 0;
    EXPECT_TRUE(reader.read_int(&i));
    EXPECT_EQ(i, 3);

    std::int32_t after_int = 42;
    std::uint32_t after_uint = 43;
    char after_text[8] = "keep";
    std::uint8_t after_bytes[2] = {1, 2};
    EXPECT_FALSE(reader.read_int(&after_int));
    EXPECT_FALSE(reader.read_uint(&after_uint));
    EXPECT_FALSE(reader.read_text(after_text, sizeof after_text));
    EXPECT_FALSE(reader.read_bytes(after_bytes, sizeof after_bytes));
    luc::Owned<ILusOid> oid;
    EXPECT_FALSE(reader.take(&oid));
    EXPECT_FALSE(oid);
    EXPECT_EQ(after_int, 42);
    EXPECT_EQ(after_uint, 43u);
    EXPECT_STREQ(after_text, "keep");
    EXPECT_EQ(after_bytes[0], 1);
    EXPECT_EQ(after_bytes[1], 2);
    EXPECT_EQ(reader.status(), 0);
}

TEST(RowReader, NoRowReadsNothing) {
    CZilRowReader reader(nullptr);
    std::int32_t i = 42;
    EXPECT_FALSE(reader.read_int(&i));
    EXPECT_EQ(i, 42);
    EXPECT_FALSE(reader.take());
    EXPECT_EQ(reader.status(), 0);
}

TEST(RowReader, ValueTextOfNothing) {
    char text[4] = "abc";
    EXPECT_EQ(zil_value_text(nullptr, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    std::uint8_t bytes[3] = {1, 2, 3};
    EXPECT_EQ(zil_value_bytes(nullptr, bytes, sizeof bytes), 0);
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2], 0);
}

}  // namespace
