/*
 * Exercises an SNMP object identifier held as dotted text, and its use as a table index. The tests
 * build an OID from text, change or read it through the OID interface or through its `as_value()`
 * view, then compare the text, the status and the arc count. Because the count and the parsed arcs
 * may be cached while the text changes, many tests recount the dots or compare with an OID freshly
 * made from the same text. The index tests turn typed values into arcs and back, with and without
 * a leading length, and check what remains in the source.
 */
#include <gtest/gtest.h>

#include <string>

#include "model_test_util.h"
#include "snmp/model/oid.h"

namespace {

// Returned by the arc reads and comparisons together with an error status. It is also what an arc
// of 4294967295 reads as, so only the status tells a failure from such an arc.
constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;

// `make_oid` must accept bad text too, since `is_valid` is then asked about it, while
// `lus_create_oid_text` reports -2 for the same text. Validity concerns spelling, not range:
// "4294967296.1" passes although its first arc does not fit 32 bits, whereas "01.3" fails for its
// leading zero. The empty text is valid.
TEST(Oid, Validity) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"", true},       {"0", true},      {"1.3.0.10", true}, {"4294967296.1", true},
        {"1..3", false},  {".1", false},    {"1.", false},      {"01.3", false},
        {"1.3a", false},  {"1.00", false},  {".", false},       {"1 .3", false},
        {"-1.3", false},
    };
    for (const Case& c : cases) {
        OidPtr oid = make_oid(c.text);
        EXPECT_EQ(oid->as_value()->is_valid(), c.valid) << '"' << c.text << '"';
        // Starts at a status that no case expects, so a call that fails to write it cannot pass by
        // accident.
        std::int32_t st = -99;
        OidPtr created(lus_create_oid_text(c.text, &st));
        EXPECT_EQ(st, c.valid ? 0 : -2) << c.text;
    }
}

// Arcs are ordered as characters, not as numbers: "1.3.6.1.9" comes after "1.3.6.1.10" because '9'
// is greater than '1'. One OID lies below another only when the shared text ends at a dot, so
// "1.3.60" merely follows "1.3.6". An empty OID is before "1", not its parent. Code that needs
// numeric order cannot rely on this relation.
TEST(Oid, RelationIsTextual) {
    struct Case {
        const char* self;
        const char* other;
        std::uint32_t relation;
    };
    const Case cases[] = {
        {"1.3.6", "1.3.6.1", ILusOid::RELATION_OTHER_BELOW},
        {"1.3.6.1", "1.3.6", ILusOid::RELATION_THIS_BELOW},
        {"1.3.6", "1.3.60", ILusOid::RELATION_BEFORE},
        {"1.3.60", "1.3.6", ILusOid::RELATION_AFTER},
        {"1.3.6.1.9", "1.3.6.1.10", ILusOid::RELATION_AFTER},
        {"1.3.6.1.10", "1.3.6.1.9", ILusOid::RELATION_BEFORE},
        {"1.3.6", "1.3.6", ILusOid::RELATION_EQUAL},
        {"", "", ILusOid::RELATION_EQUAL},
        {"", "1", ILusOid::RELATION_BEFORE},
        {"1.3", "", ILusOid::RELATION_AFTER},
        {"1.4", "1.3.6", ILusOid::RELATION_AFTER},
    };
    for (const Case& c : cases) {
        OidPtr self = make_oid(c.self);
        OidPtr other = make_oid(c.other);
        std::int32_t st = -99;
        EXPECT_EQ(self->compare_text(c.other, &st), c.relation) << c.self << " vs " << c.other;
        EXPECT_EQ(st, 0);
        // The object form must agree with the text form, and a null status pointer has to be
        // accepted.
        EXPECT_EQ(self->compare(other.get(), nullptr), c.relation);
    }
    OidPtr oid = make_oid("1.3");
    std::int32_t st = 0;
    EXPECT_EQ(oid->compare_text(nullptr, &st), kAllOnes);
    EXPECT_EQ(st, -2);
    // Reset because the previous call left -2 here, which would hide a missing write by the next
    // one.
    st = 0;
    EXPECT_EQ(oid->compare(nullptr, &st), kAllOnes);
    EXPECT_EQ(st, -2);
}

// A prefix must match whole arcs: "1.3.6" is refused for "1.3.61" although the characters match.
// Removing an OID from itself leaves the empty text with status 0. An empty prefix is accepted
// only for an empty OID; for "1.3" it gives -2. A refused removal leaves the text as it was.
TEST(Oid, RemovePrefix) {
    struct Case {
        const char* oid;
        const char* prefix;
        std::int32_t status;
        const char* result;
    };
    const Case cases[] = {
        {"1.3.6.1.2.1.25.3.2.1.5.1", "1.3.6.1.2.1", 0, "25.3.2.1.5.1"},
        {"1.3.6.1.2.1.25.3.2.1.5.1", "1.3.6.1.4.1", -2, "1.3.6.1.2.1.25.3.2.1.5.1"},
        {"1.3.6.1", "1.3.6.1", 0, ""},
        {"1.3.61", "1.3.6", -2, "1.3.61"},
        {"1.3", "1.3.6", -2, "1.3"},
        {"", "", 0, ""},
        {"1.3", "", -2, "1.3"},
    };
    for (const Case& c : cases) {
        OidPtr oid = make_oid(c.oid);
        EXPECT_EQ(oid->remove_prefix_text(c.prefix), c.status) << c.oid << " - " << c.prefix;
        EXPECT_STREQ(oid->text(), c.result);
        EXPECT_EQ(oid->length(), dots_plus_one(oid.get()));

        // The text form has already changed the first object, so the object form needs a new one
        // to start from the same input.
        OidPtr again = make_oid(c.oid);
        OidPtr prefix = make_oid(c.prefix);
        EXPECT_EQ(again->remove_prefix(prefix.get()), c.status);
        EXPECT_STREQ(again->text(), c.result);
    }
    OidPtr oid = make_oid("1.3");
    EXPECT_EQ(oid->remove_prefix_text(nullptr), -2);
    EXPECT_EQ(oid->remove_prefix(nullptr), -2);
    // The OID is its own prefix here, so the argument's text is the very text being cut.
    EXPECT_EQ(oid->remove_prefix(oid.get()), 0);
    EXPECT_STREQ(oid->text(), "");
}

TEST(Oid, RemoveArcs) {
    struct Case {
        const char* oid;
        std::size_t start;
        std::int32_t count;
        std::int32_t status;
        const char* result;
    };
    const Case cases[] = {
        {"1.3.6.1", 1, 1, 0, "1.6.1"},
        {"1.3.6.1", 0, 1, 0, "3.6.1"},
        {"1.3.6.1", 0, 2, 0, "6.1"},
        {"1.3.6.1", 3, 1, 0, "1.3.6"},
        {"1.3.6.1", 2, -1, 0, "1.3"},
        {"1.3.6.1", 1, 99, 0, "1"},
        {"1.3.6.1", 0, -1, 0, ""},
        {"1.3.6.1", 0, 4, 0, ""},
        {"1.3.6.1", 2, 0, 0, "1.3.6.1"},
        {"1.3.6.1", 4, 1, -2, "1.3.6.1"},
        {"", 0, 1, -2, ""},
        {"10.200.3000", 1, 1, 0, "10.3000"},
    };
    for (const Case& c : cases) {
        // Runs each case twice, first on an untouched OID and then on one whose length was already
        // asked for, since the removal must leave a right count from either state.
        for (bool counted : {false, true}) {
            OidPtr oid = make_oid(c.oid);
            if (counted) oid->length();
            // Fill the arc cache too, so its upkeep is checked.
            if (counted && oid->length() != 0) oid->get_element(0, nullptr);
            EXPECT_EQ(oid->remove(c.start, c.count), c.status) << c.oid << " " << c.start << "," << c.count;
            EXPECT_STREQ(oid->text(), c.result);
            EXPECT_EQ(oid->length(), dots_plus_one(oid.get()));
            // The fresh OID has only the text to parse, so it serves as the reference for arcs
            // that the changed object may answer from its cache.
            for (std::size_t i = 0; i < oid->length(); ++i) {
                OidPtr fresh = make_oid(oid->text());
                EXPECT_EQ(oid->get_element(i, nullptr), fresh->get_element(i, nullptr));
            }
        }
    }
}

// Reading past the end gives -7, but reading from an empty OID gives -8. The numeric view differs:
// `get_uint32` on an empty OID returns 0 with status 0.
TEST(Oid, ArcReads) {
    OidPtr oid = make_oid("1.3");
    std::int32_t st = 0;
    EXPECT_EQ(oid->get_element(1, &st), 3u);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(oid->get_element(2, &st), kAllOnes);
    EXPECT_EQ(st, -7);
    OidPtr empty = make_oid("");
    EXPECT_EQ(empty->get_element(0, &st), kAllOnes);
    EXPECT_EQ(st, -8);
    EXPECT_EQ(empty->as_value()->get_uint32(&st), 0u);
    EXPECT_EQ(st, 0);

    // Arcs of an unchecked text follow the wrapping decimal conversion.
    OidPtr odd = make_oid("1..4294967297.-1. 7x");
    // Four dots make five pieces, even where the text is not valid. The empty piece reads as 0,
    // 4294967297 wraps to 1 (it is 2^32 + 1), "-1" wraps to 4294967295, and " 7x" gives 7 by
    // skipping the space and stopping at the letter.
    ASSERT_EQ(odd->length(), 5u);
    const std::uint32_t arcs[] = {1, 0, 1, kAllOnes, 7};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(odd->get_element(i, nullptr), arcs[i]) << i;
    // The numeric view yields the leading number, here the 1 before the first dot.
    EXPECT_EQ(odd->as_value()->get_uint32(nullptr), 1u);

    OidPtr number = make_oid("42.1");
    EXPECT_EQ(number->as_value()->get_uint32(nullptr), 42u);
    // Setting a number replaces the whole text, so the two arcs of "42.1" become a single one.
    number->as_value()->set_uint32(4294967295u);
    EXPECT_STREQ(number->text(), "4294967295");
    EXPECT_EQ(number->length(), 1u);
}

// Pops take arcs from the front: "1.3.6" yields 1 and keeps "3.6". The table then runs the three
// head forms, which return an OID, return a buffer or fill a given OID, and expect the same split
// from them.
TEST(Oid, PopOperations) {
    OidPtr oid = make_oid("1.3.6");
    std::int32_t st = -99;
    EXPECT_EQ(oid->pop_arc(&st), 1u);
    EXPECT_EQ(st, 0);
    EXPECT_STREQ(oid->text(), "3.6");
    EXPECT_EQ(oid->length(), 2u);

    OidPtr empty = make_oid("");
    EXPECT_EQ(empty->pop_arc(&st), kAllOnes);
    EXPECT_EQ(st, -8);

    struct Case {
        const char* oid;
        std::int32_t count;
        const char* head;
        const char* rest;
    };
    // A count of 2 splits "1.3.6.1.2" into "1.3" and "6.1.2". A negative count or one larger than
    // the length takes everything, and 0 takes nothing but still has to return an empty head
    // rather than null. An empty source is not an error here, unlike in `pop_arc`.
    const Case cases[] = {
        {"1.3.6.1.2", 2, "1.3", "6.1.2"},
        {"1.3.6.1.2", 5, "1.3.6.1.2", ""},
        {"1.3.6.1.2", 9, "1.3.6.1.2", ""},
        {"1.3.6.1.2", -1, "1.3.6.1.2", ""},
        {"1.3.6.1.2", 0, "", "1.3.6.1.2"},
        {"", 3, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oid) + " / " + std::to_string(c.count));
        OidPtr a = make_oid(c.oid);
        OidPtr head(a->pop_head(c.count, &st));
        ASSERT_TRUE(head);
        EXPECT_EQ(st, 0);
        EXPECT_STREQ(head->text(), c.head);
        EXPECT_STREQ(a->text(), c.rest);
        EXPECT_EQ(a->length(), dots_plus_one(a.get()));

        OidPtr b = make_oid(c.oid);
        BufferPtr text(b->pop_head_text(c.count, &st));
        ASSERT_TRUE(text);
        EXPECT_EQ(buffer_string(text.get()), c.head);
        EXPECT_STREQ(b->text(), c.rest);

        OidPtr d = make_oid(c.oid);
        // Filled beforehand to show that the target's old arcs are replaced, not extended.
        OidPtr into = make_oid("9.9");
        EXPECT_EQ(d->pop_head_into(into.get(), c.count), 0);
        EXPECT_STREQ(into->text(), c.head);
        EXPECT_STREQ(d->text(), c.rest);
        EXPECT_EQ(into->length(), dots_plus_one(into.get()));
    }
    EXPECT_EQ(oid->pop_head_into(nullptr, 1), -2);
    EXPECT_EQ(oid->pop_head_into_buffer(nullptr, 1), -2);
}

// Appending puts a dot between old and new arcs but none before the first. Null or empty text is a
// successful no-op, while a null OID is refused with -2.
TEST(Oid, AppendsAndTheCachedCount) {
    OidPtr oid(lus_create_oid(nullptr));
    ASSERT_TRUE(oid);
    EXPECT_EQ(oid->length(), 0u);
    oid->append_arc(1);
    oid->append_arc(3);
    oid->append_arc(6);
    EXPECT_STREQ(oid->text(), "1.3.6");
    EXPECT_EQ(oid->length(), 3u);

    EXPECT_EQ(oid->append_text(nullptr), 0);
    EXPECT_EQ(oid->append_text(""), 0);
    EXPECT_EQ(oid->append_text("1.4"), 0);
    EXPECT_STREQ(oid->text(), "1.3.6.1.4");
    EXPECT_EQ(oid->length(), 5u);

    OidPtr tail = make_oid("253.8");
    OidPtr empty = make_oid("");
    EXPECT_EQ(oid->append_oid(empty.get()), 0);
    EXPECT_EQ(oid->append_oid(tail.get()), 0);
    EXPECT_EQ(oid->append_oid(nullptr), -2);
    EXPECT_STREQ(oid->text(), "1.3.6.1.4.253.8");
    EXPECT_EQ(oid->length(), 7u);
    EXPECT_EQ(oid->get_element(6, nullptr), 8u);

    OidPtr self = make_oid("1.3");
    EXPECT_EQ(self->append_oid(self.get()), 0);
    EXPECT_STREQ(self->text(), "1.3.1.3");
    EXPECT_EQ(self->length(), 4u);

    // Every kind of change keeps the count equal to the dots plus one,
    // whether or not the count was known before the change.
    using Step = void (*)(ILusOid*);
    const Step steps[] = {
        [](ILusOid* o) { o->append_arc(10); },
        [](ILusOid* o) { o->append_text("2.3"); },
        [](ILusOid* o) { o->as_value()->set_text("7.8.9.10"); },
        [](ILusOid* o) { o->pop_arc(nullptr); },
        [](ILusOid* o) { o->remove(1, 1); },
        [](ILusOid* o) {
            OidPtr x = make_oid("5.5.5");
            o->append_oid(x.get());
        },
        [](ILusOid* o) { o->as_value()->set_uint32(4); },
        [](ILusOid* o) { o->as_value()->set_bytes("1.2.3", 5); },
        [](ILusOid* o) {
            OidPtr x = make_oid("6.6");
            o->as_value()->assign(x->as_value());
        },
        [](ILusOid* o) { o->append_index_text("ab", ILusValue::SYNTAX_OCTETS, false); },
        [](ILusOid* o) { o->remove(0, 2); },
        [](ILusOid* o) { o->as_value()->clear(); },
        [](ILusOid* o) { o->append_arc(0); },
        [](ILusOid* o) { o->remove(0, -1); },
        [](ILusOid* o) { o->append_text("1"); },
    };
    // This OID has its length and arcs read after every step, so the next change meets known
    // values. The other one is not asked for its length until the loop has ended. Both must finish
    // with the same text.
    OidPtr counted(lus_create_oid(nullptr));
    OidPtr uncounted(lus_create_oid(nullptr));
    for (std::size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        steps[i](counted.get());
        steps[i](uncounted.get());
        EXPECT_EQ(counted->length(), dots_plus_one(counted.get())) << "step " << i << " " << counted->text();
        for (std::size_t k = 0; k < counted->length(); ++k) {
            OidPtr fresh = make_oid(counted->text());
            EXPECT_EQ(counted->get_element(k, nullptr), fresh->get_element(k, nullptr)) << "step " << i;
        }
    }
    EXPECT_STREQ(uncounted->text(), counted->text());
    EXPECT_EQ(uncounted->length(), dots_plus_one(uncounted.get()));
}

// The large count would expose a read that rescans the text from the start for each arc, as the
// test would then become very slow. The values stay within 32 bits: the last one is 99999 * 7 =
// 699993.
TEST(Oid, ManyArcsAppendAndReadBack) {
    // Arcs appended one by one and read back in order, as the codec does.
    constexpr std::uint32_t kArcs = 100000;
    OidPtr oid(lus_create_oid(nullptr));
    for (std::uint32_t i = 0; i < kArcs; ++i) {
        ASSERT_EQ(oid->append_arc(i * 7u), 0);
        // Reads once while eleven arcs exist (arc 3 is 3 * 7 = 21), so the remaining appends run
        // after a read has taken place and must still be found by the loop below.
        if (i == 10) {
            ASSERT_EQ(oid->get_element(3, nullptr), 21u);
        }
    }
    ASSERT_EQ(oid->length(), kArcs);
    for (std::uint32_t i = 0; i < kArcs; ++i) {
        std::int32_t st = -1;
        ASSERT_EQ(oid->get_element(i, &st), i * 7u);
        ASSERT_EQ(st, 0);
    }
    // A copy made from the text alone reads the same arcs backwards.
    OidPtr copy = make_oid(oid->text());
    // The condition tests before it decrements, so the body sees kArcs - 1 down to 0 and the
    // unsigned counter ends the loop without an extra pass.
    for (std::uint32_t i = kArcs; i-- > 0;) ASSERT_EQ(copy->get_element(i, nullptr), i * 7u);
    EXPECT_TRUE(copy->equals(oid.get()));
}

// ---- index forms ----

struct IndexCase {
    std::int32_t syntax;
    const char* value;
    // Chooses the form without the leading length arc.
    bool implied;
    // Serves as the expected output of the writes and, with one arc added, as the input of the
    // read.
    const char* index;
};

class IndexForm : public ::testing::TestWithParam<IndexCase> {};

// Sends one value through both directions. The predicted `index_length` must equal the arcs really
// written, and appending from text plus syntax must match appending from a value object.
TEST_P(IndexForm, WritesAppendsAndReadsBack) {
    const IndexCase& c = GetParam();
    ValuePtr value(lus_create_value_text(c.value, c.syntax, nullptr));
    ASSERT_TRUE(value);

    // Old arcs that must disappear, because `set_from_index` replaces the text where
    // `append_index` extends it.
    OidPtr oid = make_oid("9.9");
    ASSERT_EQ(oid->set_from_index(value.get(), c.implied), 0);
    EXPECT_STREQ(oid->text(), c.index);
    EXPECT_EQ(value->index_length(c.implied), dots_plus_one(oid.get()));

    OidPtr appended = make_oid("1.3");
    ASSERT_EQ(appended->append_index(value.get(), c.implied), 0);
    const std::string expected = c.index[0] == '\0' ? "1.3" : std::string("1.3.") + c.index;
    EXPECT_EQ(text_of(appended.get()), expected);
    EXPECT_EQ(appended->length(), dots_plus_one(appended.get()));

    OidPtr by_text = make_oid("1.3");
    ASSERT_EQ(by_text->append_index_text(c.value, c.syntax, c.implied), 0);
    EXPECT_EQ(text_of(by_text.get()), expected);

    // Read back, followed by one more arc that must stay.
    OidPtr source = make_oid(c.index);
    source->append_arc(77);
    ValuePtr read = make_value(c.syntax);
    // The implied form carries no length, so the reader has to be told where to stop. For
    // "97.98.77" the count 2 leaves 77 alone; without it the string would take 77 as a third byte.
    // In the other form the arcs themselves say how long the value is, and -1 is passed.
    const std::int32_t count = c.implied ? static_cast<std::int32_t>(value->index_length(true)) : -1;
    ASSERT_EQ(source->pop_index(read.get(), c.implied, count), 0);
    EXPECT_TRUE(read->equals(value.get())) << text_of(read.get());
    EXPECT_STREQ(source->text(), "77");
}

// Strings and addresses become one arc per byte after a length: "ab" is 2.97.98. The UDP form puts
// 1 before the length 6, and ends with the port's two bytes, high byte first: 161 is 0.161. The
// IPX port 900f likewise becomes 144.15. The implied form drops only the length, so the leading 1
// or 5 stays. Numbers take a single arc, with -1 written as 4294967295, and an OID is preceded by
// its arc count.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, IndexForm,
    ::testing::Values(IndexCase{ILusValue::SYNTAX_OCTETS, "ab", false, "2.97.98"},
                      IndexCase{ILusValue::SYNTAX_OCTETS, "ab", true, "97.98"},
                      IndexCase{ILusValue::SYNTAX_OCTETS, "", false, "0"},
                      IndexCase{ILusValue::SYNTAX_OPAQUE, "\xff", false, "1.255"},
                      IndexCase{ILusValue::SYNTAX_IPADDR, "10.0.0.2", false, "4.10.0.0.2"},
                      IndexCase{ILusValue::SYNTAX_IPADDR, "10.0.0.2", true, "10.0.0.2"},
                      IndexCase{ILusValue::SYNTAX_UDPADDR, "10.0.0.2/161", false, "1.6.10.0.0.2.0.161"},
                      IndexCase{ILusValue::SYNTAX_UDPADDR, "10.0.0.2/161", true, "1.10.0.0.2.0.161"},
                      IndexCase{ILusValue::SYNTAX_IPXSOCKADDR, "00000001:000000000001/900f", false,
                                "5.12.0.0.0.1.0.0.0.0.0.1.144.15"},
                      IndexCase{ILusValue::SYNTAX_IPXSOCKADDR, "00000001:000000000001/900f", true,
                                "5.0.0.0.1.0.0.0.0.0.1.144.15"},
                      IndexCase{ILusValue::SYNTAX_IPV6ADDR, "fe80:0:0:0:0:0:0:1", false,
                                "16.254.128.0.0.0.0.0.0.0.0.0.0.0.0.0.1"},
                      IndexCase{ILusValue::SYNTAX_INTEGER, "-1", false, "4294967295"},
                      IndexCase{ILusValue::SYNTAX_INTEGER, "5", true, "5"},
                      IndexCase{ILusValue::SYNTAX_GAUGE32, "4000000000", false, "4000000000"},
                      IndexCase{ILusValue::SYNTAX_TIMETICKS, "0", false, "0"},
                      IndexCase{ILusValue::SYNTAX_OID, "1.3.6", false, "3.1.3.6"},
                      IndexCase{ILusValue::SYNTAX_OID, "1.3.6", true, "1.3.6"},
                      IndexCase{ILusValue::SYNTAX_OID, "", false, "0"}));

struct ReadCase {
    std::int32_t syntax;
    const char* source;
    bool implied;
    // Upper limit on the arcs read in the implied form; -1 sets none.
    std::int32_t count;
    std::int32_t status;
    const char* text;  // the value's text afterwards (IPX: without its NUL)
};

class IndexRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IndexRead, ChecksLengthsTypesAndByteRange) {
    const ReadCase& c = GetParam();
    ValuePtr value = make_value(c.syntax);
    // Gives strings old content, so that an expected empty text proves the read cleared it even
    // when it failed.
    value->set_text(c.syntax == ILusValue::SYNTAX_OCTETS ? "old" : nullptr);
    OidPtr source = make_oid(c.source);
    EXPECT_EQ(value->read_index(source.get(), c.implied, c.count), c.status) << c.source;
    EXPECT_STREQ(source->text(), c.source) << "read_index leaves the OID alone";
    std::string text = text_of(value.get());
    // The emptiness check is needed because `pop_back` on an empty string is undefined.
    if (c.syntax == ILusValue::SYNTAX_IPXSOCKADDR && !text.empty()) text.pop_back();
    EXPECT_EQ(text, c.text) << c.source;
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, IndexRead,
    ::testing::Values(
        ReadCase{ILusValue::SYNTAX_OCTETS, "3.97.98", false, -1, -401, ""},
        ReadCase{ILusValue::SYNTAX_OCTETS, "2.97.300", false, -1, -401, "a"},
        ReadCase{ILusValue::SYNTAX_OCTETS, "4294967295.1", false, -1, -401, ""},
        ReadCase{ILusValue::SYNTAX_OCTETS, "", false, -1, -8, ""},
        ReadCase{ILusValue::SYNTAX_OCTETS, "", true, -1, 0, ""},
        ReadCase{ILusValue::SYNTAX_OCTETS, "97.98.99", true, 2, 0, "ab"},
        ReadCase{ILusValue::SYNTAX_OCTETS, "97.98.99", true, 5, 0, "abc"},
        ReadCase{ILusValue::SYNTAX_OCTETS, "97.98.99", true, 0, 0, ""},
        ReadCase{ILusValue::SYNTAX_OCTETS, "97.256.99", true, -1, -401, "a"},
        ReadCase{ILusValue::SYNTAX_IPADDR, "5.1.2.3.4.5", false, -1, -401, "0.0.0.0"},
        ReadCase{ILusValue::SYNTAX_IPADDR, "4.1.2.3", false, -1, -7, "1.2.3.0"},
        ReadCase{ILusValue::SYNTAX_IPADDR, "4.1.2.3.256", false, -1, -401, "1.2.3.0"},
        ReadCase{ILusValue::SYNTAX_IPADDR, "1.2.3.4.5", true, -1, 0, "1.2.3.4"},
        ReadCase{ILusValue::SYNTAX_UDPADDR, "2.6.1.2.3.4.0.1", false, -1, -401, "0.0.0.0/0"},
        ReadCase{ILusValue::SYNTAX_UDPADDR, "1.4.1.2.3.4.0.1", false, -1, -401, "0.0.0.0/0"},
        ReadCase{ILusValue::SYNTAX_UDPADDR, "1.10.0.0.2.0.161", true, -1, 0, "10.0.0.2/161"},
        ReadCase{ILusValue::SYNTAX_IPXSOCKADDR, "4.12.0.0.0.1.0.0.0.0.0.1.144.15", false, -1, -401,
                 "00000000:000000000000/0"},
        ReadCase{ILusValue::SYNTAX_IPXSOCKADDR, "5.6.0.0.0.1.0.0.0.0.0.1.144.15", false, -1, -401,
                 "00000000:000000000000/0"},
        ReadCase{ILusValue::SYNTAX_IPV6ADDR, "15.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0", false, -1, -401,
                 "0:0:0:0:0:0:0:0"},
        ReadCase{ILusValue::SYNTAX_OID, "3.1.3", false, -1, -401, ""},
        ReadCase{ILusValue::SYNTAX_OID, "2.1.3.9", false, -1, 0, "1.3"},
        ReadCase{ILusValue::SYNTAX_OID, "1.3.6", true, 2, 0, "1.3"},
        ReadCase{ILusValue::SYNTAX_OID, "1.3.6", true, -1, 0, "1.3.6"},
        ReadCase{ILusValue::SYNTAX_INTEGER, "", false, -1, -8, "0"},
        ReadCase{ILusValue::SYNTAX_INTEGER, "4294967295.3", false, -1, 0, "-1"},
        ReadCase{ILusValue::SYNTAX_COUNTER64, "1", false, -1, -5, "0"}));

TEST(IndexPop, ConsumesExactlyTheArcsItRead) {
    OidPtr oid = make_oid("5.1.2");
    ValuePtr number = make_value(ILusValue::SYNTAX_INTEGER);
    ASSERT_EQ(oid->pop_index(number.get(), false, -1), 0);
    EXPECT_EQ(number->get_int32(nullptr), 5);
    EXPECT_STREQ(oid->text(), "1.2");

    OidPtr row = make_oid("2.97.98.7");
    ValuePtr octets = make_value(ILusValue::SYNTAX_OCTETS);
    ASSERT_EQ(row->pop_index(octets.get(), false, -1), 0);
    EXPECT_EQ(text_of(octets.get()), "ab");
    EXPECT_STREQ(row->text(), "7");

    OidPtr implied = make_oid("97.98.7");
    ASSERT_EQ(implied->pop_index(octets.get(), true, 2), 0);
    EXPECT_EQ(text_of(octets.get()), "ab");
    EXPECT_STREQ(implied->text(), "7");
    // With no count given, the implied string takes everything that is left.
    ASSERT_EQ(implied->pop_index(octets.get(), true, -1), 0);
    EXPECT_STREQ(implied->text(), "");

    // Failures leave the OID as it was.
    OidPtr bad = make_oid("3.97.98");
    EXPECT_EQ(bad->pop_index(octets.get(), false, -1), -401);
    EXPECT_STREQ(bad->text(), "3.97.98");
    EXPECT_EQ(bad->pop_index(nullptr, false, -1), -2);
    std::int32_t st = 0;
    // The creating form returns null on failure and passes on the status of the read, or -2 for a
    // syntax it does not know.
    EXPECT_EQ(bad->pop_value(ILusValue::SYNTAX_OCTETS, &st, false, -1), nullptr);
    EXPECT_EQ(st, -401);
    EXPECT_EQ(bad->pop_value(12345, &st, false, -1), nullptr);
    EXPECT_EQ(st, -2);

    // Several columns of one table index in a row: address, port, name.
    OidPtr index = make_oid("4.10.0.0.2.161.3.111.110.101");
    ValuePtr ip(index->pop_value(ILusValue::SYNTAX_IPADDR, &st, false, -1));
    ASSERT_TRUE(ip);
    ValuePtr port(index->pop_value(ILusValue::SYNTAX_GAUGE32, &st, false, -1));
    ASSERT_TRUE(port);
    ValuePtr name(index->pop_value(ILusValue::SYNTAX_OCTETS, &st, false, -1));
    ASSERT_TRUE(name);
    EXPECT_EQ(text_of(ip.get()), "10.0.0.2");
    EXPECT_EQ(port->get_uint32(nullptr), 161u);
    EXPECT_EQ(text_of(name.get()), "one");
    EXPECT_STREQ(index->text(), "");
}

// Peeking creates a value from the front of the OID but removes nothing, and the trailing 9 does
// no harm. The same arcs fail as a UDP address, whose index form begins with 1 rather than 4.
TEST(IndexPop, PeekLeavesTheOid) {
    OidPtr oid = make_oid("4.10.0.0.2.9");
    std::int32_t st = -99;
    ValuePtr ip(oid->peek_value(ILusValue::SYNTAX_IPADDR, &st, false));
    ASSERT_TRUE(ip);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(text_of(ip.get()), "10.0.0.2");
    EXPECT_STREQ(oid->text(), "4.10.0.0.2.9");
    EXPECT_EQ(oid->peek_value(ILusValue::SYNTAX_UDPADDR, &st, false), nullptr);
    EXPECT_EQ(st, -401);
    // Refused calls must leave the OID unchanged, which the last line confirms. Null arguments, an
    // unknown syntax and text that does not fit its syntax ("1.2" as an IP address) give -2, while
    // a known syntax without an index form gives -5.
    EXPECT_EQ(oid->read_index_into(nullptr, false), -2);
    EXPECT_EQ(oid->append_index(nullptr, false), -2);
    EXPECT_EQ(oid->append_index_text(nullptr, ILusValue::SYNTAX_OCTETS, false), -2);
    EXPECT_EQ(oid->append_index_text("x", 1234, false), -2);
    EXPECT_EQ(oid->append_index_text("1.2", ILusValue::SYNTAX_IPADDR, false), -2);
    EXPECT_EQ(oid->append_index_text("x", ILusValue::SYNTAX_NULL, false), -5);
    EXPECT_EQ(oid->set_from_index(nullptr, false), -2);
    EXPECT_STREQ(oid->text(), "4.10.0.0.2.9");
}

TEST(IndexPop, AppendedIndexCountsBeforeAndAfterCaching) {
    OidPtr fresh = make_oid("1.3");
    ASSERT_EQ(fresh->append_index_text("ab", ILusValue::SYNTAX_OCTETS, false), 0);
    EXPECT_STREQ(fresh->text(), "1.3.2.97.98");
    EXPECT_EQ(fresh->length(), 5u);

    OidPtr counted = make_oid("1.3");
    // Makes the count known before the append, so the 2 must grow by the three arcs of 2.97.98
    // instead of being returned as it was.
    EXPECT_EQ(counted->length(), 2u);
    ASSERT_EQ(counted->append_index_text("ab", ILusValue::SYNTAX_OCTETS, false), 0);
    EXPECT_EQ(counted->length(), 5u);
}

// Here the value being encoded or filled is a view of the OID itself, so the source must be read
// in full before the target is overwritten. Writing "1.3" with its count gives "2.1.3".
TEST(IndexPop, AnOidAsItsOwnOperand) {
    OidPtr oid = make_oid("1.3");
    ASSERT_EQ(oid->set_from_index(oid->as_value(), false), 0);
    EXPECT_STREQ(oid->text(), "2.1.3");
    // Adds the implied form, a plain copy of the three arcs, after the original.
    ASSERT_EQ(oid->append_index(oid->as_value(), true), 0);
    EXPECT_STREQ(oid->text(), "2.1.3.2.1.3");
    // The leading 2 is the count, so the next two arcs become the new text and the remaining
    // "2.1.3" is dropped.
    ASSERT_EQ(oid->read_index_into(oid->as_value(), false), 0);
    EXPECT_STREQ(oid->text(), "1.3");
    EXPECT_EQ(oid->length(), 2u);
    // With the OID as its own target, only the status and the agreement of count and text are
    // checked, not which arcs remain.
    EXPECT_EQ(oid->pop_head_into(oid.get(), 1), 0);
    EXPECT_EQ(oid->length(), dots_plus_one(oid.get()));
}

}  // namespace
