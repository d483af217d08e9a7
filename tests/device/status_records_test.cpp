// Row-to-record conversions, fed with rows built from model objects exactly as
// a walk hands them out (one PDU per row, values in column order).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/status_records.h"
#include "snmp/model/oid.h"
#include "snmp/model/pdu.h"
#include "snmp/model/value.h"
#include "support/row_builder.h"

namespace {

using Row = RowBuilder;

// Each row pairs a conversion function with a text and the code it must return. The code equals
// the last arc, but the whole text has to match a known type: "...25.2.1.4" gives 4, while an
// unknown last arc, a further ".0" or the spelling "04" gives 0. Empty and null texts give 0 as
// well.
TEST(TypeCodes, ExactTextOfKnownTypes) {
    struct {
        std::int32_t (*code)(const char*);
        const char* text;
        std::int32_t expected;
    } cases[] = {
        {zil_storage_type_code, "1.3.6.1.2.1.25.2.1.4", 4},
        {zil_storage_type_code, "1.3.6.1.2.1.25.2.1.1", 1},
        {zil_storage_type_code, "1.3.6.1.2.1.25.2.1.8", 8},
        {zil_storage_type_code, "1.3.6.1.2.1.25.2.1.9", 0},
        {zil_storage_type_code, "1.3.6.1.2.1.25.2.1.4.0", 0},
        {zil_storage_type_code, "1.3.6.1.2.1.25.2.1.04", 0},
        {zil_device_type_code, "1.3.6.1.4.1.253.8.52.2.152", 152},
        {zil_device_type_code, "1.3.6.1.2.1.25.3.1.5", 5},
        {zil_device_type_code, "1.3.6.1.2.1.25.3.1.21", 21},
        {zil_device_type_code, "1.3.6.1.2.1.25.3.1.7", 0},
        {zil_device_type_code, "1.3.6.1.4.1.253.8.52.2.110", 0},
        {zil_device_type_code, "1.3.6.1.4.1.253.8.52.2.207", 207},
        {zil_job_type_code, "1.3.6.1.4.1.253.8.58.2.12", 12},
        {zil_job_type_code, "1.3.6.1.4.1.253.8.58.2.13", 0},
        {zil_job_type_code, "", 0},
        {zil_job_type_code, nullptr, 0},
    };
    for (const auto& c : cases) {
        // The message substitutes "(null)" so that the row with a null text still prints something
        // readable on failure.
        EXPECT_EQ(c.code(c.text), c.expected) << (c.text ? c.text : "(null)");
    }
}

TEST(ConvertStorage, ColumnsInOrderAndTextCutAtZeroByte) {
    Row row;
    // The explicit length 9 carries the zero byte and "junk" into the value; built from the
    // literal alone, the string would already end after "Disk".
    row.object_id("1.3.6.1.2.1.25.2.1.4").integer(4096).integer(1000).text(std::string("Disk\0junk", 9));
    ZilStorageInfo r;
    // Filling the record with 0x5a first means that a zero found later was written by the
    // conversion and was not there by luck.
    std::memset(&r, 0x5a, sizeof r);
    zil_convert_storage(row.reader(), &r);
    EXPECT_EQ(r.type, 4);
    EXPECT_EQ(r.allocation_units, 4096);
    EXPECT_EQ(r.size, 1000);
    EXPECT_STREQ(r.description, "Disk");
    EXPECT_EQ(r.description[200], 0);  // zero-filled before conversion
}

// Two values stand in for four columns, which separates two cases: a value that is present with
// the wrong syntax gives -1, while a column the row does not reach stays 0. The unknown storage
// type in the first column also gives 0.
TEST(ConvertStorage, ShortRowLeavesZeroAndWrongSyntaxGivesMinusOne) {
    Row row;
    row.object_id("1.3.6.1.2.1.25.2.1.9").gauge(7);
    ZilStorageInfo r;
    std::memset(&r, 0x5a, sizeof r);
    zil_convert_storage(row.reader(), &r);
    EXPECT_EQ(r.type, 0);
    EXPECT_EQ(r.allocation_units, -1);  // a Gauge32 has no signed value
    EXPECT_EQ(r.size, 0);
    EXPECT_STREQ(r.description, "");
}

// The last byte of the description is kept for the terminator, so 255 characters fit whole, and
// 256 or 600 are cut to 255. The record starts uninitialised here, so the zero at index 255 has to
// come from the conversion.
TEST(ConvertDevice, TextsAreCutToTheirField) {
    struct {
        std::size_t length;
        std::size_t kept;
    } cases[] = {{255, 255}, {256, 255}, {600, 255}, {0, 0}};
    for (const auto& c : cases) {
        Row row;
        row.object_id("1.3.6.1.4.1.253.8.52.2.152").integer(2).text(std::string(c.length, 'd'));
        ZilDeviceInfo r;
        zil_convert_device(row.reader(), &r);
        EXPECT_EQ(r.type, 152);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(std::strlen(r.description), c.kept) << c.length;
        EXPECT_EQ(r.description[255], 0);
    }
}

TEST(ConvertInputTray, TenIntegersThenFiveTexts) {
    Row row;
    // Column i holds i * 11, so a skipped or swapped column shows up as a wrong number: the fifth
    // must read 55 and the tenth 110.
    for (int i = 1; i <= 10; ++i) row.integer(i * 11);
    row.text("media").text("Tray 1").text(std::string(70, 'x')).text("plain").text("white");
    ZilInputTrayInfo r;
    zil_convert_input_tray(row.reader(), &r);
    EXPECT_EQ(r.type, 11);
    EXPECT_EQ(r.media_dim_feed_chosen, 55);
    EXPECT_EQ(r.status, 110);
    EXPECT_STREQ(r.media_name, "media");
    EXPECT_STREQ(r.name, "Tray 1");
    EXPECT_EQ(std::strlen(r.description), 70u);
    EXPECT_STREQ(r.media_type, "plain");
    EXPECT_STREQ(r.media_color, "white");
}

// Neighbouring columns hold different values, so reading them in another order than the record's
// fields would fail a check.
TEST(ConvertOutputTrayAndAlert, FieldsInColumnOrder) {
    Row out;
    out.integer(3).integer(5).text("Top").text("Face down");
    ZilOutputTrayInfo o;
    zil_convert_output_tray(out.reader(), &o);
    EXPECT_EQ(o.type, 3);
    EXPECT_EQ(o.status, 5);
    EXPECT_STREQ(o.name, "Top");
    EXPECT_STREQ(o.description, "Face down");

    Row alert;
    alert.integer(4).integer(8).integer(1).integer(801).integer(808).text("Paper out");
    ZilAlertInfo a;
    zil_convert_alert(alert.reader(), &a);
    EXPECT_EQ(a.severity, 4);
    EXPECT_EQ(a.group, 8);
    EXPECT_EQ(a.group_index, 1);
    EXPECT_EQ(a.location, 801);
    EXPECT_EQ(a.code, 808);
    EXPECT_STREQ(a.description, "Paper out");
}

// The return value says whether the row is toner, and the fields are filled either way: types 4
// and 9 answer false but still deliver unit, capacity, level and description.
TEST(ConvertToner, OnlyTypeThreeIsToner) {
    struct {
        std::int32_t type;
        bool toner;
    } cases[] = {{3, true}, {4, false}, {9, false}};
    for (const auto& c : cases) {
        Row row;
        row.integer(c.type).integer(7).integer(100).integer(42).text("Black Toner");
        ZilTonerInfo r;
        EXPECT_EQ(zil_convert_toner(row.reader(), &r), c.toner);
        EXPECT_EQ(r.supply_unit, 7);
        EXPECT_EQ(r.max_capacity, 100);
        EXPECT_EQ(r.level, 42);
        EXPECT_STREQ(r.description, "Black Toner");
    }
}

// Both rows go into the same record, as happens when a walk returns more than one. The second row
// must replace the first completely, including error bytes it does not supply itself.
TEST(ConvertPrinter, ErrorStateBytesInOrderAndLastRowWins) {
    ZilPrinterInfo p{};
    Row first;
    first.integer(3).text(std::string("\x01\x02\x03\x04\x05", 5));
    zil_convert_printer(first.reader(), &p);
    EXPECT_EQ(p.printer_status, 3);
    EXPECT_EQ(p.error_state[3], 4);

    Row second;
    // Only two bytes arrive this time. The 3 and 4 left at indexes 2 and 3 by the first row must
    // become 0, or old error bits would survive beside the new status.
    second.integer(5).text(std::string("\x00\x80", 2));
    zil_convert_printer(second.reader(), &p);
    EXPECT_EQ(p.printer_status, 5);
    const std::uint8_t expected[4] = {0x00, 0x80, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(p.error_state, expected, 4), 0);
}

TEST(DateAndTime, DecodesFirstSevenBytes) {
    ILusValue* v = lus_create_value(ILusValue::SYNTAX_OCTETS);
    // The year is the first two bytes with the high one first: 7 * 256 + 216 = 2008. Month, day,
    // hour, minutes and seconds follow, one byte each.
    const unsigned char bytes[] = {7, 216, 6, 18, 0, 30, 5, 0, '+', 2, 0};
    v->set_bytes(bytes, sizeof bytes);
    ZilDateTime t = zil_decode_date_time(v);
    EXPECT_EQ(t.year, 2008);
    EXPECT_EQ(t.month, 6);
    EXPECT_EQ(t.day, 18);
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minutes, 30);
    EXPECT_EQ(t.seconds, 5);

    v->set_bytes(bytes, 3);  // short value: missing bytes count as 0
    t = zil_decode_date_time(v);
    EXPECT_EQ(t.year, 2008);
    EXPECT_EQ(t.month, 6);
    EXPECT_EQ(t.day, 0);
    v->release();

    t = zil_decode_date_time(nullptr);
    EXPECT_EQ(t.year, 0);
}

TEST(JobIndex, NumberAndIdentifierFromBindingOid) {
    const char* oid = "1.3.6.1.4.1.253.8.59.10.1.1.7.5.1.70.73.76.69.49.50.51.52";
    // The second argument is a character offset into the text, not an arc number: 30 characters
    // precede the "5" here, and 29 precede the "12" in the next call. An offset past the end, as
    // with "1.3", gives 0.
    EXPECT_EQ(zil_index_number_at(oid, 30), 5);
    EXPECT_EQ(zil_index_number_at("1.3.6.1.4.1.253.8.59.6.1.1.5.12.3", 29), 12);
    EXPECT_EQ(zil_index_number_at("1.3", 29), 0);

    char id[256];
    EXPECT_EQ(zil_job_id_from_oid(oid, 30, id, sizeof id), 0);
    EXPECT_STREQ(id, "FILE1234");

    struct {
        const char* oid;
        std::int32_t status;
        const char* id;
    } cases[] = {
        {"1.3.6.1.4.1.253.8.59.10.1.1.7.5.1.65.0.66", 0, "A"},           // cut at the zero byte
        {"1.3.6.1.4.1.253.8.59.10.1.1.7.5.1", 0, ""},                    // nothing after two arcs
        {"1.3.6.1.4.1.253.8.59.10.1.1.7.5", -2, ""},                     // fewer than two arcs
        {"1.3.6.1.4.1.253.8.59.10.1.1.7.5.1.65.300", -401, ""},          // arc above 255
        {"1.3.6.1.4.1.253.8.59.10.1.1.7.1.1.49.50.51.52.53.54.55.56.57", 0, "12345678"},  // at most 8
    };
    for (const auto& c : cases) {
        // The buffer is refilled for each case, so an expected empty identifier must have been
        // terminated by the call itself.
        std::memset(id, 'z', sizeof id);
        EXPECT_EQ(zil_job_id_from_oid(c.oid, 30, id, sizeof id), c.status) << c.oid;
        if (c.status == 0) {
            EXPECT_STREQ(id, c.id) << c.oid;
        }
    }
}

// The index text is "101", then the length of the identifier, then one decimal arc per character,
// so "ABC" becomes 101.3.65.66.67. An empty identifier leaves just the length 0.
TEST(JobIndex, CancelIndexText) {
    char index[64];
    EXPECT_EQ(zil_cancel_job_index("ABC", index, sizeof index), 0);
    EXPECT_STREQ(index, "101.3.65.66.67");
    EXPECT_EQ(zil_cancel_job_index("FILE1234", index, sizeof index), 0);
    EXPECT_STREQ(index, "101.8.70.73.76.69.49.50.51.52");
    EXPECT_EQ(zil_cancel_job_index("", index, sizeof index), 0);
    EXPECT_STREQ(index, "101.0");
    // Forty characters would need 166 characters of text ("101.40" and forty times ".120") against
    // the 64 available, and the call answers -2.
    EXPECT_EQ(zil_cancel_job_index(std::string(40, 'x').c_str(), index, sizeof index), -2);
}

}  // namespace
