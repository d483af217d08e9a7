// Where the model keeps its data: OID texts and byte strings inside the
// object until they grow past it, the arc cache that appends keep or drop,
// a community copied in place, and objects whose storage is recycled after
// release (bursts, and release on another thread).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "model_test_util.h"
#include "snmp/model/target.h"
#include "snmp/model/varbind.h"

namespace {

// Builds the dotted text from the numbers without using the OID class, so {1, 3, 6} gives "1.3.6"
// and an empty list gives "".
std::string joined(const std::vector<std::uint32_t>& arcs) {
    std::string out;
    for (std::size_t i = 0; i < arcs.size(); ++i) out += (i != 0 ? "." : "") + std::to_string(arcs[i]);
    return out;
}

// Compares the text, the count and each single arc, because an OID can hold a correct text next to
// outdated cached arcs. Reading the arcs may also fill that cache, so where a test calls this
// affects what its next step exercises.
void expect_arcs(const ILusOid* oid, const std::vector<std::uint32_t>& arcs) {
    EXPECT_EQ(joined(arcs), oid->text());
    EXPECT_EQ(dots_plus_one(oid), oid->length());
    // Keeps the loop from asking for arcs that do not exist. A failure here leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(arcs.size(), oid->length());
    for (std::size_t i = 0; i < arcs.size(); ++i) EXPECT_EQ(arcs[i], oid->get_element(i)) << "arc " << i;
}

TEST(OidStorage, ArcsAreWrittenInDecimalAtEveryDigitCount) {
    std::vector<std::uint32_t> values;
    // Each power of ten is paired with the number before it, such as 99 and 100, so every digit
    // count is tried with its smallest and largest number. The first pass adds 0 and 1.
    for (std::uint32_t p = 1; p <= 1000000000u; p *= 10) {
        values.push_back(p - 1);
        values.push_back(p);
        // Ten times this value does not fit in 32 bits, so the loop ends before p can wrap.
        if (p == 1000000000u) break;
    }
    values.push_back(4294967295u);
    OidPtr built(lus_create_oid());
    for (std::uint32_t v : values) {
        ASSERT_EQ(0, built->append_arc(v));
        OidPtr single(lus_create_oid());
        // Setting a number replaces the OID with that single arc, which tests the decimal form on
        // its own; the other OID collects all 21 values.
        ASSERT_EQ(0, single->as_value()->set_uint32(v));
        EXPECT_EQ(std::to_string(v), single->text());
        EXPECT_EQ(1u, single->length());
        EXPECT_EQ(v, single->get_element(0));
    }
    expect_arcs(built.get(), values);
}

// Texts of every length around the end of the storage inside the object,
// reached by each way of growing, then read, cut and copied.
TEST(OidStorage, TextsGrowPastTheObjectIntact) {
    for (std::size_t arcs = 20; arcs <= 34; ++arcs) {
        std::vector<std::uint32_t> expected;
        // Alternating 1 and 12 gives texts from 49 characters at 20 arcs to 84 characters at 34
        // arcs.
        for (std::size_t i = 0; i < arcs; ++i) expected.push_back(i % 2 == 0 ? 1 : 12);
        SCOPED_TRACE(joined(expected));

        OidPtr by_arc(lus_create_oid());
        for (std::uint32_t arc : expected) ASSERT_EQ(0, by_arc->append_arc(arc));
        expect_arcs(by_arc.get(), expected);

        OidPtr by_text = make_oid("1");
        // The appended text starts without a dot, so append_text() has to put in the separator
        // after the first arc.
        ASSERT_EQ(0, by_text->append_text(joined(std::vector<std::uint32_t>(expected.begin() + 1, expected.end())).c_str()));
        expect_arcs(by_text.get(), expected);

        OidPtr by_self(lus_create_oid());
        // An odd count is rounded down: 21 arcs give a half of 10, and 20 after doubling.
        const std::vector<std::uint32_t> half(expected.begin(), expected.begin() + static_cast<long>(arcs / 2));
        for (std::uint32_t arc : half) by_self->append_arc(arc);
        // Source and destination are the same object, so its old text must still be readable while
        // the storage grows to take the second half.
        ASSERT_EQ(0, by_self->append_oid(by_self.get()));
        std::vector<std::uint32_t> doubled = half;
        doubled.insert(doubled.end(), half.begin(), half.end());
        expect_arcs(by_self.get(), doubled);

        OidPtr copy(by_arc->clone());
        expect_arcs(copy.get(), expected);
        EXPECT_TRUE(copy->equals(by_arc.get()));

        // The arguments are a position and a count: arcs 1, 2 and 3 go and arc 0 stays, which is
        // the same as the erase below with its exclusive end.
        ASSERT_EQ(0, by_arc->remove(1, 3));
        std::vector<std::uint32_t> cut = expected;
        cut.erase(cut.begin() + 1, cut.begin() + 4);
        expect_arcs(by_arc.get(), cut);
        // pop_arc() takes the arc from the front and returns it. That is still expected[0],
        // because the removal began behind it.
        EXPECT_EQ(expected[0], by_arc->pop_arc());
        cut.erase(cut.begin());
        expect_arcs(by_arc.get(), cut);
    }
}

TEST(OidStorage, TextTakenFromItselfSurvivesTheCopy) {
    // One text has 17 characters and the other 72, to try a short and a long one. The 60-digit arc
    // does not fit in 32 bits, so this test compares texts only and reads no arc.
    for (const std::string& text : {std::string("1.3.6.1.2.1.1.1.0"), "1.3.6.1.4.1." + std::string(60, '7')}) {
        OidPtr oid = make_oid(text.c_str());
        // The argument points into the text being replaced, two characters in, so it skips "1.".
        // The old characters must not be overwritten or freed before they have been copied.
        ASSERT_EQ(0, oid->as_value()->set_text(oid->text() + 2));
        EXPECT_EQ(text.substr(2), oid->text());
        // The text now begins with "3.", and one byte of it leaves "3".
        ASSERT_EQ(0, oid->as_value()->set_bytes(oid->text(), 1));
        EXPECT_STREQ("3", oid->text());
    }
}

TEST(OidStorage, ArcReadsFollowAppendsAndRemovals) {
    // Appends before any arc was read, appends after, and removals in
    // between: every read must see the text as it is.
    OidPtr oid(lus_create_oid());
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < 40; ++i) {
        oid->append_arc(i * 1000);
        expected.push_back(i * 1000);
        // Reads at 0, 7, 14 and so on, so some appends meet arcs that have just been read and
        // others follow several unread appends.
        if (i % 7 == 0) expect_arcs(oid.get(), expected);
        // True at 10, 21 and 32. At 21 the arcs were read just before the removal; at 10 and 32
        // other appends came in between. Six arcs are removed in all, which leaves 34.
        if (i % 11 == 10) {
            ASSERT_EQ(0, oid->remove(2, 2));
            expected.erase(expected.begin() + 2, expected.begin() + 4);
        }
    }
    expect_arcs(oid.get(), expected);
    OidPtr tail = make_oid("5.6");
    ASSERT_EQ(0, oid->append_oid(tail.get()));
    expected.push_back(5);
    expected.push_back(6);
    expect_arcs(oid.get(), expected);
    // Replaces the whole OID after its arcs were read, so neither the old count nor any old arc
    // may show up again.
    ASSERT_EQ(0, oid->as_value()->set_uint32(9));
    expect_arcs(oid.get(), {9});
}

TEST(ByteStringStorage, LengthsAroundTheObjectStorageKeepTheirBytes) {
    // The lengths step over 64 and 128 with one byte less and one byte more on each side, and
    // include empty and single-byte strings.
    for (std::size_t length : {0u, 1u, 63u, 64u, 65u, 127u, 128u, 129u, 300u}) {
        SCOPED_TRACE(length);
        std::string bytes;
        for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>('a' + i % 26);
        ValuePtr value = make_value(ILusValue::SYNTAX_OCTETS);
        ASSERT_EQ(0, value->set_bytes(bytes.data(), bytes.size()));
        EXPECT_EQ(bytes, text_of(value.get()));
        ValuePtr copy(value->clone());
        EXPECT_TRUE(copy->equals(value.get()));

        // From its own bytes: shorter, then grown past the storage again.
        std::size_t own = 0;
        const std::uint8_t* data = value->get_bytes(&own);
        if (length > 1) {
            // The source overlaps the destination, one byte further on. The pointer is not used
            // after this call, since setting new bytes may change or move what it refers to.
            ASSERT_EQ(0, value->set_bytes(data + 1, own - 1));
            EXPECT_EQ(bytes.substr(1), text_of(value.get()));
        }
        const std::string longer = bytes + std::string(100, 'z');
        ASSERT_EQ(0, value->set_bytes(longer.data(), longer.size()));
        EXPECT_EQ(longer, text_of(value.get()));
        // The copy still holds the original bytes here, so this replaces existing content with a
        // text 100 bytes longer than the original.
        ASSERT_EQ(0, copy->assign(value.get()));
        EXPECT_EQ(longer, text_of(copy.get()));
    }
}

TEST(ByteStringStorage, IndexReadGrowsByteByByte) {
    // 200 bytes read from a non-implied index: the string grows one byte at
    // a time past the storage inside the object.
    OidPtr index = make_oid("200");
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        index->append_arc(static_cast<std::uint32_t>(i % 256));
        expected += static_cast<char>(i % 256);
    }
    ValuePtr value = make_value(ILusValue::SYNTAX_OCTETS);
    ASSERT_EQ(0, value->read_index(index.get(), false, -1));
    EXPECT_EQ(expected, text_of(value.get()));
}

TEST(ByteStringStorage, FixedSizeAddressesStartZeroed) {
    const struct {
        std::int32_t syntax;
        std::size_t size;
    } kinds[] = {{ILusValue::SYNTAX_IPADDR, 4}, {ILusValue::SYNTAX_UDPADDR, 6},
                 {ILusValue::SYNTAX_IPV6ADDR, 16}, {ILusValue::SYNTAX_IPXSOCKADDR, 12}};
    for (const auto& kind : kinds) {
        // The handle releases its value at the end of each round, so the second and third rounds
        // can be given storage that was filled with FF just before.
        for (int round = 0; round < 3; ++round) {
            ValuePtr value = make_value(kind.syntax);
            std::size_t length = 0;
            const std::uint8_t* bytes = value->get_bytes(&length);
            ASSERT_EQ(kind.size, length);
            for (std::size_t i = 0; i < length; ++i) EXPECT_EQ(0, bytes[i]);
            // Dirty it before release, so a recycled object would show it.
            const std::string ones(kind.size, '\xff');
            ASSERT_EQ(0, value->set_bytes(ones.data(), ones.size()));
        }
    }
}

TEST(CommunityStorage, ShorterEqualAndLongerCommunities) {
    LusPtr<ILusSnmpTarget> target(lus_create_target(ILusSnmpTarget::KIND_COMMUNITY));
    ILusCommunityTarget* community = target->as_community();
    // The order matters: the same length again, then shorter, empty, longer than anything before,
    // and shorter once more. The step after the loop needs "private" to be the last text.
    for (const char* text : {"public", "public", "pub", "", "a-much-longer-community", "private"}) {
        ASSERT_EQ(0, community->set_community(text));
        EXPECT_STREQ(text, community->get_community());
    }
    // The argument points into the community being replaced, so it has to be copied correctly
    // although source and destination overlap; skipping two characters of "private" leaves
    // "ivate".
    ASSERT_EQ(0, community->set_community(community->get_community() + 2));
    EXPECT_STREQ("ivate", community->get_community());
}

// Released objects of every size, in bursts larger than any per-thread
// keeping, come back as new, empty objects.
TEST(ObjectRecycling, BurstsOfReleasedObjectsComeBackEmpty) {
    const struct {
        std::int32_t syntax;
        std::size_t length;  // of a new value
        const char* text;
    } kinds[] = {{ILusValue::SYNTAX_INTEGER, 1, "0"},   {ILusValue::SYNTAX_OCTETS, 0, ""},
                 {ILusValue::SYNTAX_NULL, 0, ""},       {ILusValue::SYNTAX_OID, 0, ""},
                 {ILusValue::SYNTAX_COUNTER32, 1, "0"}, {ILusValue::SYNTAX_COUNTER64, 1, "0"},
                 {ILusValue::SYNTAX_IPADDR, 4, "0.0.0.0"}, {ILusValue::SYNTAX_NOSUCHOBJECT, 0, ""}};
    // The lists belong to a single round, so 800 values and 100 bindings stay alive together and
    // are released at its end. The next round then creates its objects after a large batch has
    // been given back.
    for (int round = 0; round < 3; ++round) {
        std::vector<ValuePtr> values;
        std::vector<LusPtr<ILusVarBind>> bindings;
        for (int i = 0; i < 100; ++i) {
            for (const auto& kind : kinds) {
                ValuePtr value = make_value(kind.syntax);
                ASSERT_NE(nullptr, value);
                EXPECT_EQ(kind.syntax, value->get_syntax());
                EXPECT_EQ(kind.length, value->length()) << kind.syntax;
                std::int32_t status = 0;
                const std::uint32_t number = value->get_uint32(&status);
                // Kinds that cannot be read as a number report a nonzero status, and their result
                // is not checked.
                if (status == 0) {
                    EXPECT_EQ(0u, number) << kind.syntax;
                }
                EXPECT_EQ(kind.text, text_of(value.get())) << kind.syntax;
                // The results of these two calls are not checked, since the kinds differ in what
                // they accept. They are there to leave contents behind that the checks above would
                // notice in a reused object.
                value->set_uint32(77);
                value->set_text("1.3.6.1.4.1.99999.1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17.18");
                values.push_back(std::move(value));
            }
            LusPtr<ILusVarBind> binding(lus_create_varbind());
            ASSERT_NE(nullptr, binding);
            EXPECT_EQ(nullptr, binding->get_oid());
            EXPECT_EQ(nullptr, binding->get_value());
            EXPECT_EQ(0, binding->get_status());
            // Both handles give up their objects here; if they kept them, they would release
            // objects that now belong to the binding.
            binding->set(make_oid("1.3.6").release(), make_value(ILusValue::SYNTAX_INTEGER).release());
            // Leaves a nonzero status behind, which the get_status() check of a later round would
            // find if it were not reset.
            binding->set_status(5);
            bindings.push_back(std::move(binding));
        }
    }
}

TEST(ObjectRecycling, ObjectsReleasedOnAnotherThread) {
    // Made here, released on a thread that then ends; made again here and on
    // further threads.
    for (int round = 0; round < 4; ++round) {
        // Holds bare pointers on purpose, so that nothing on this thread releases the objects; the
        // thread below does that for each one.
        std::vector<ILusValue*> made;
        for (int i = 0; i < 80; ++i) {
            ILusOid* oid = lus_create_oid_text("1.3.6.1.2.1.43.11.1.1.6.1.1");
            ASSERT_NE(nullptr, oid);
            // Only the value side of the OID is kept, so the object is later released through that
            // interface and not through the ILusOid pointer it was created with.
            made.push_back(oid->as_value());
            made.push_back(lus_create_value(ILusValue::SYNTAX_GAUGE32));
        }
        // The list is captured by reference, so the thread must be joined before the round ends.
        std::thread releaser([&made] {
            std::vector<ValuePtr> own;
            // The thread first makes 40 values of its own. They are released when the lambda
            // returns, after the objects from the other thread, so releases of both origins mix on
            // this thread.
            for (int i = 0; i < 40; ++i) own.push_back(make_value(ILusValue::SYNTAX_OCTETS));
            for (ILusValue* value : made) value->release();
        });
        // Waiting here means that all releases are done and the thread has ended before new
        // objects are made.
        releaser.join();
        for (int i = 0; i < 80; ++i) {
            // These objects live for one pass only. Each must start empty even if its storage held
            // the long OID or a gauge that the other thread released.
            OidPtr oid(lus_create_oid());
            EXPECT_STREQ("", oid->text());
            EXPECT_EQ(0u, oid->length());
            ValuePtr gauge = make_value(ILusValue::SYNTAX_GAUGE32);
            EXPECT_EQ(0u, gauge->get_uint32());
        }
    }
}

}  // namespace
