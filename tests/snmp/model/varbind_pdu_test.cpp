/*
 * Exercises the variable binding, the binding list and the PDU through their factory functions and
 * virtual interfaces, with the weight on ownership, status codes and copies. Small helpers build
 * objects with predictable contents and flatten a list into a vector, so one expectation can
 * compare a whole list. Raw pointers given to a successful add or set call belong to the receiver
 * from then on. Pointers that come out of take, remove, clone or pop_front calls are wrapped in
 * owning pointers, so a double release or a leak shows up under a sanitizer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_test_util.h"
#include "snmp/model/pdu.h"
#include "snmp/model/varbind.h"
#include "snmp/model/varbind_list.h"

namespace {

using VarBindPtr = LusPtr<ILusVarBind>;
using ListPtr = LusPtr<ILusVarBindList>;
using PduPtr = LusPtr<ILusPdu>;

// Returns a raw pointer because most callers pass the result straight into a call that takes it
// over; anyone who keeps it has to wrap it.
ILusOid* new_oid(const char* text) { return lus_create_oid_text(text, nullptr); }
ILusValue* new_int(std::int32_t v) { return lus_create_value_int(v, ILusValue::SYNTAX_INTEGER, nullptr); }

// A list of bindings "1.n" = n for n in 1..count.
ListPtr make_list(int count) {
    ListPtr list(lus_create_varbind_list(nullptr));
    for (int n = 1; n <= count; ++n) {
        const std::string oid = "1." + std::to_string(n);
        // EXPECT rather than ASSERT, since the fatal macros of GoogleTest only work in functions
        // that return void.
        EXPECT_EQ(list->add(new_oid(oid.c_str()), new_int(n)), 0);
    }
    return list;
}

// Copies the OID texts in list order. Each binding must hold an OID, because the text is read
// without a null check.
std::vector<std::string> oids_of(const ILusVarBindList* list) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list->count(); ++i) out.push_back(list->at(i)->get_oid()->text());
    return out;
}

std::vector<std::int32_t> statuses_of(const ILusVarBindList* list) {
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i < list->count(); ++i) out.push_back(list->at(i)->get_status());
    return out;
}

TEST(VarBind, SetTakeAndClone) {
    // Preset to a value no call is expected to report, so a later 0 proves that the factory really
    // wrote the status.
    std::int32_t st = -99;
    VarBindPtr vb(lus_create_varbind(&st));
    ASSERT_TRUE(vb);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(vb->get_oid(), nullptr);
    EXPECT_EQ(vb->get_value(), nullptr);
    EXPECT_EQ(vb->get_status(), 0);

    // A missing value becomes NULL.
    EXPECT_EQ(vb->set(new_oid("1.3.6"), nullptr), 0);
    ASSERT_NE(vb->get_value(), nullptr);
    EXPECT_EQ(vb->get_value()->get_syntax(), ILusValue::SYNTAX_NULL);

    // Setters release what they held (checked by the leak sanitizer) and
    // keep a member given back to them.
    EXPECT_EQ(vb->set_pair(new_oid("1.3.6.1"), new_int(4)), 0);
    vb->set_oid(vb->get_oid());
    vb->set_value(vb->get_value());
    EXPECT_STREQ(vb->get_oid()->text(), "1.3.6.1");
    vb->set_status(7);

    VarBindPtr copy(vb->clone(&st));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->get_status(), 0) << "the status is not copied";
    EXPECT_NE(copy->get_oid(), vb->get_oid());
    // Equality takes in the status: 0 in the copy against 7 in the source differs, and setting 7
    // on the copy is enough to make both equal.
    EXPECT_FALSE(copy->equals(vb.get()));
    copy->set_status(7);
    EXPECT_TRUE(copy->equals(vb.get()));
    // Only the copy changes to 5. The source still yields 4 when its value is taken below, which
    // shows that the clone has a value of its own.
    copy->get_value()->set_int32(5);
    EXPECT_FALSE(copy->equals(vb.get()));
    EXPECT_FALSE(copy->equals(nullptr));

    ILusOid* oid = nullptr;
    ILusValue* value = nullptr;
    // Moves both members out and leaves the binding empty, so the caller must wrap both pointers
    // to have them released.
    vb->take(&oid, &value);
    OidPtr owned_oid(oid);
    ValuePtr owned_value(value);
    EXPECT_STREQ(owned_oid->text(), "1.3.6.1");
    EXPECT_EQ(owned_value->get_int32(nullptr), 4);
    EXPECT_EQ(vb->get_oid(), nullptr);
    EXPECT_EQ(vb->get_value(), nullptr);

    // Null outputs are allowed, and the binding is emptied all the same.
    copy->take(nullptr, nullptr);
    EXPECT_EQ(copy->get_oid(), nullptr);
    VarBindPtr empty(lus_create_varbind(nullptr));
    // The copy had status 7 before take. This line holds whether or not take clears it: two empty
    // bindings are equal exactly when their statuses match.
    EXPECT_TRUE(copy->equals(empty.get()) == (copy->get_status() == empty->get_status()));
    VarBindPtr empty_copy(empty->clone(nullptr));
    EXPECT_TRUE(empty_copy->equals(empty.get()));
}

TEST(VarBindList, AddRemoveAndOrder) {
    ListPtr list = make_list(2);
    // Stays in its owner and is passed with get(): if the list took it despite the refusal, it
    // would be released twice.
    ValuePtr refused(new_int(1));
    EXPECT_EQ(list->add(nullptr, refused.get()), -2) << "a refused value stays the caller's";
    EXPECT_EQ(list->push_back(nullptr), -2);
    EXPECT_EQ(list->push_front(nullptr), -2);
    EXPECT_EQ(list->add_front(new_oid("1.0"), nullptr), 0);
    VarBindPtr extra(lus_create_varbind(nullptr));
    extra->set(new_oid("1.9"), new_int(9));
    EXPECT_EQ(list->push_back(extra.release()), 0);
    VarBindPtr first(lus_create_varbind(nullptr));
    first->set(new_oid("0.9"), nullptr);
    EXPECT_EQ(list->push_front(first.release()), 0);
    // From 1.1 and 1.2, add_front puts 1.0 first, push_back puts 1.9 last and push_front then puts
    // 0.9 ahead of 1.0.
    EXPECT_EQ(oids_of(list.get()), (std::vector<std::string>{"0.9", "1.0", "1.1", "1.2", "1.9"}));

    ILusVarBind* removed = nullptr;
    // Index 2 is 1.1 at this point. Removing it closes the gap, index 9 is then out of range, and
    // removing index 0 with no output drops 0.9.
    EXPECT_EQ(list->remove(2, &removed), 0);
    VarBindPtr owned(removed);
    EXPECT_STREQ(owned->get_oid()->text(), "1.1");
    EXPECT_EQ(list->remove(9, nullptr), -2);
    EXPECT_EQ(list->remove(0, nullptr), 0);
    EXPECT_EQ(oids_of(list.get()), (std::vector<std::string>{"1.0", "1.2", "1.9"}));
    EXPECT_EQ(list->at(3), nullptr);

    ILusOid* oid = nullptr;
    ILusValue* value = nullptr;
    ASSERT_TRUE(list->take_front(&oid, &value));
    OidPtr o(oid);
    ValuePtr v(value);
    EXPECT_STREQ(o->text(), "1.0");
    EXPECT_EQ(v->get_syntax(), ILusValue::SYNTAX_NULL);
    // Discards 1.2, so that 1.9 is the last binding left for pop_front.
    ASSERT_TRUE(list->take_front(nullptr, nullptr));
    VarBindPtr popped(list->pop_front());
    ASSERT_TRUE(popped);
    EXPECT_STREQ(popped->get_oid()->text(), "1.9");
    EXPECT_EQ(list->count(), 0u);
    EXPECT_EQ(list->pop_front(), nullptr);
    // A marker that is only compared and never dereferenced; unlike null, it reveals any write to
    // the output.
    oid = reinterpret_cast<ILusOid*>(1);
    EXPECT_FALSE(list->take_front(&oid, nullptr));
    EXPECT_EQ(oid, reinterpret_cast<ILusOid*>(1)) << "outputs untouched on an empty list";

    // Growth over many bindings.
    ListPtr big = make_list(300);
    EXPECT_EQ(big->count(), 300u);
    EXPECT_STREQ(big->at(299)->get_oid()->text(), "1.300");
}

TEST(VarBindList, TakeHeadAndSubList) {
    // n is the number asked for and taken the number expected, which is capped by the list: asking
    // for 9 of 5 gives 5.
    struct Case {
        std::size_t n;
        std::size_t taken;
    };
    for (Case c : {Case{2, 2}, Case{9, 5}, Case{0, 0}, Case{5, 5}}) {
        // Rebuilt for each case, because take_head removes what it returns from the source list.
        ListPtr list = make_list(5);
        std::int32_t st = -99;
        ListPtr head(list->take_head(c.n, &st));
        ASSERT_TRUE(head);
        EXPECT_EQ(st, 0);
        EXPECT_EQ(head->count(), c.taken);
        EXPECT_EQ(list->count(), 5 - c.taken);
        if (c.taken > 0) {
            EXPECT_STREQ(head->at(0)->get_oid()->text(), "1.1");
        }
        if (c.taken < 5) {
            // The rest starts right after the taken part: with 2 taken, index 0 now holds 1.3.
            EXPECT_EQ(list->at(0)->get_oid()->text(), "1." + std::to_string(c.taken + 1));
        }
    }

    ListPtr list = make_list(5);
    std::int32_t st = -99;
    // Starts at index 3 and asks for 10, but only two bindings remain. A start equal to the count,
    // as in the call with 5 below, gives null and -2 instead of an empty list.
    ListPtr tail(list->sub_list(3, 10, &st));
    ASSERT_TRUE(tail);
    EXPECT_EQ(oids_of(tail.get()), (std::vector<std::string>{"1.4", "1.5"}));
    EXPECT_NE(tail->at(0), list->at(3)) << "clones, not the same bindings";
    EXPECT_EQ(list->count(), 5u);
    EXPECT_EQ(list->sub_list(5, 1, &st), nullptr);
    EXPECT_EQ(st, -2);

    ListPtr copy(list->clone(&st));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->equals(list.get()));
    copy->at(4)->get_value()->set_int32(0);
    EXPECT_FALSE(copy->equals(list.get()));
    EXPECT_FALSE(list->equals(nullptr));
    ListPtr empty(lus_create_varbind_list(nullptr));
    // Cloning an empty list gives an empty list with status 0, not null.
    ListPtr empty_copy(empty->clone(&st));
    ASSERT_TRUE(empty_copy);
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(empty_copy->equals(empty.get()));
    EXPECT_FALSE(empty->equals(list.get()));
}

TEST(VarBindList, ReplyErrorMarksTheBindings) {
    struct Case {
        std::int32_t status;
        std::int64_t index;
        std::vector<std::int32_t> expected;
    };
    // The error index counts from 1, so index 2 marks the middle binding with the error status and
    // the others get 100. With 0, a negative index or one past the end, all three get 100. The
    // last row would become 2 if the index were cut to 32 bits, and would then wrongly mark the
    // middle binding.
    const Case cases[] = {
        {2, 2, {100, 2, 100}},
        {2, 0, {100, 100, 100}},
        {2, 4, {100, 100, 100}},
        {5, 1, {5, 100, 100}},
        {2, -1, {100, 100, 100}},
        {2, (std::int64_t{1} << 32) + 2, {100, 100, 100}},
    };
    for (const Case& c : cases) {
        ListPtr list = make_list(3);
        list->set_error(c.status, c.index);
        EXPECT_EQ(statuses_of(list.get()), c.expected) << c.status << "/" << c.index;
        list->set_status_all(0);
        EXPECT_EQ(statuses_of(list.get()), (std::vector<std::int32_t>{0, 0, 0}));
    }
}

TEST(Pdu, CreationValuesAndBindings) {
    std::int32_t st = -99;
    PduPtr pdu(lus_create_pdu(&st));
    ASSERT_TRUE(pdu);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(pdu->get_type(), -1);
    EXPECT_EQ(pdu->get_varbind_list(), nullptr);
    EXPECT_EQ(pdu->get_request_id(), 0);
    EXPECT_EQ(pdu->get_error_status(), 0);
    EXPECT_EQ(pdu->get_error_index(), 0);
    EXPECT_EQ(pdu->get_timestamp(), nullptr);
    EXPECT_EQ(pdu->get_enterprise(), nullptr);
    EXPECT_EQ(pdu->pop_front(), nullptr);
    EXPECT_FALSE(pdu->take_front(nullptr, nullptr));

    // The PDU had no list until now; the first add creates one.
    EXPECT_EQ(pdu->add(new_oid("1.2"), new_int(2)), 0);
    EXPECT_EQ(pdu->add_front(new_oid("1.1"), new_int(1)), 0);
    VarBindPtr vb(lus_create_varbind(nullptr));
    vb->set(new_oid("1.3"), nullptr);
    EXPECT_EQ(pdu->push_back(vb.release()), 0);
    vb.reset(lus_create_varbind(nullptr));
    vb->set(new_oid("1.0"), nullptr);
    EXPECT_EQ(pdu->push_front(vb.release()), 0);
    EXPECT_EQ(pdu->push_back(nullptr), -2);
    EXPECT_EQ(oids_of(pdu->get_varbind_list()), (std::vector<std::string>{"1.0", "1.1", "1.2", "1.3"}));

    ListPtr list(pdu->take_varbind_list());
    EXPECT_EQ(pdu->get_varbind_list(), nullptr);
    pdu->set_varbind_list(list.release());
    // Gives the PDU the list it already holds. The setter must notice this and not release it, or
    // the pop below would read freed memory.
    pdu->set_varbind_list(pdu->get_varbind_list());
    VarBindPtr front(pdu->pop_front());
    EXPECT_STREQ(front->get_oid()->text(), "1.0");
    EXPECT_EQ(pdu->get_varbind_list()->count(), 3u);

    // Needs more than 32 bits, so it shows that the index is kept at full width.
    pdu->set_error_index(std::int64_t{1} << 40);
    EXPECT_EQ(pdu->get_error_index(), std::int64_t{1} << 40);
}

TEST(Pdu, TrapMembersRefuseWrongSyntax) {
    PduPtr pdu(lus_create_pdu(nullptr));
    // Both values are refused below and so stay with the test, whose owning pointers release them.
    ValuePtr gauge = make_value(ILusValue::SYNTAX_GAUGE32);
    ValuePtr octets = make_value(ILusValue::SYNTAX_OCTETS);
    EXPECT_EQ(pdu->set_timestamp(gauge.get()), -2);
    EXPECT_EQ(pdu->set_enterprise(octets.get()), -2);
    EXPECT_EQ(pdu->set_timestamp(nullptr), -2);
    EXPECT_EQ(pdu->set_enterprise(nullptr), -2);

    // The PDU takes this value over; the raw pointer is kept to check that the very same object is
    // still held after a refusal.
    ILusValue* ticks = lus_create_value_text("1234", ILusValue::SYNTAX_TIMETICKS, nullptr);
    EXPECT_EQ(pdu->set_timestamp(ticks), 0);
    EXPECT_EQ(pdu->set_timestamp(gauge.get()), -2);
    EXPECT_EQ(pdu->get_timestamp(), ticks) << "a refused value keeps the present one";
    EXPECT_EQ(pdu->set_timestamp(ticks), 0) << "giving back the held value keeps it";
    EXPECT_EQ(pdu->get_timestamp()->get_uint32(nullptr), 1234u);

    ILusOid* enterprise = new_oid("1.3.6.1.4.1.253.0.5");
    EXPECT_EQ(pdu->set_enterprise(enterprise->as_value()), 0);
    EXPECT_EQ(pdu->get_enterprise(), enterprise);
    // Replaces the held OID, so the raw pointer enterprise must not be used after this call.
    EXPECT_EQ(pdu->set_enterprise(new_oid("1.3")->as_value()), 0);
    EXPECT_STREQ(pdu->get_enterprise()->text(), "1.3");

    ValuePtr taken(pdu->take_timestamp());
    OidPtr taken_oid(pdu->take_enterprise());
    EXPECT_EQ(pdu->get_timestamp(), nullptr);
    EXPECT_EQ(pdu->get_enterprise(), nullptr);
    EXPECT_EQ(taken->get_uint32(nullptr), 1234u);
}

// A negative count leaves the PDU without a list, while 0 gives it an empty one; the equality
// cases depend on that difference.
PduPtr make_pdu(std::int32_t type, std::int32_t request_id, int bindings) {
    PduPtr pdu(lus_create_pdu(nullptr));
    pdu->set_type(type);
    pdu->set_request_id(request_id);
    pdu->set_error_status(0);
    if (bindings >= 0) pdu->set_varbind_list(make_list(bindings).release());
    return pdu;
}

TEST(Pdu, Equality) {
    struct Case {
        const char* what;
        PduPtr a, b;
        bool equal;
    };
    // Request ids count for type 2 but not for type 4. Two PDUs whose type is still -1 are unequal
    // even with the same contents, and a missing list differs from an empty one.
    std::vector<Case> cases;
    cases.push_back({"same response", make_pdu(2, 1, 2), make_pdu(2, 1, 2), true});
    cases.push_back({"responses with other ids", make_pdu(2, 1, 2), make_pdu(2, 2, 2), false});
    cases.push_back({"traps with other ids", make_pdu(4, 1, 2), make_pdu(4, 2, 2), true});
    cases.push_back({"other types", make_pdu(0, 1, 2), make_pdu(1, 1, 2), false});
    cases.push_back({"type not set", make_pdu(-1, 1, 2), make_pdu(-1, 1, 2), false});
    cases.push_back({"other bindings", make_pdu(0, 1, 2), make_pdu(0, 1, 3), false});
    cases.push_back({"both without list", make_pdu(0, 1, -1), make_pdu(0, 1, -1), true});
    cases.push_back({"one without list", make_pdu(0, 1, -1), make_pdu(0, 1, 0), false});
    {
        PduPtr a = make_pdu(4, 1, 1), b = make_pdu(4, 1, 1);
        a->set_enterprise(new_oid("1.3.6.1.4.1.253")->as_value());
        cases.push_back({"trap with and without enterprise", std::move(a), std::move(b), false});
    }
    {
        PduPtr a = make_pdu(2, 1, 1), b = make_pdu(2, 1, 1);
        b->set_error_index(1);
        cases.push_back({"other error index", std::move(a), std::move(b), false});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(c.a->equals(c.b.get()), c.equal) << c.what;
        // Compared in both directions, since a check of only one side's members could miss
        // something that only the other side has.
        EXPECT_EQ(c.b->equals(c.a.get()), c.equal) << c.what;
    }
    EXPECT_FALSE(cases[0].a->equals(nullptr));
}

TEST(Pdu, CloneAssignCopyHeaderAndReset) {
    PduPtr pdu = make_pdu(ILusPdu::PDU_TRAP, 9, 3);
    pdu->set_error_status(2);
    pdu->set_error_index(3);
    pdu->set_timestamp(lus_create_value_text("77", ILusValue::SYNTAX_TIMETICKS, nullptr));
    pdu->set_enterprise(new_oid("1.3.6.1.4.1.253.0.1")->as_value());

    std::int32_t st = -99;
    PduPtr copy(pdu->clone(&st));
    ASSERT_TRUE(copy);
    EXPECT_EQ(st, 0);
    EXPECT_TRUE(copy->equals(pdu.get()));
    EXPECT_EQ(copy->get_request_id(), 9);
    EXPECT_EQ(copy->get_error_status(), 2);
    EXPECT_EQ(copy->get_error_index(), 3);
    EXPECT_NE(copy->get_enterprise(), pdu->get_enterprise());
    EXPECT_NE(copy->get_varbind_list(), pdu->get_varbind_list());

    // copy_header leaves a member the other lacks.
    PduPtr plain = make_pdu(ILusPdu::PDU_GET, 1, 1);
    // The source has no enterprise, so the copy keeps its own, while the type is taken over.
    EXPECT_EQ(copy->copy_header(plain.get()), 0);
    EXPECT_EQ(copy->get_type(), ILusPdu::PDU_GET);
    EXPECT_NE(copy->get_enterprise(), nullptr);
    EXPECT_EQ(copy->get_varbind_list()->count(), 3u) << "copy_header does not touch the list";

    // assign replaces the list; an absent list sets none.
    EXPECT_EQ(copy->assign(plain.get()), 0);
    EXPECT_EQ(copy->get_varbind_list()->count(), 1u);
    PduPtr listless = make_pdu(ILusPdu::PDU_GET, 1, -1);
    // With no list in the source, the copy keeps the single binding it got from the previous
    // assign, as the count at the end confirms.
    EXPECT_EQ(copy->assign(listless.get()), 0);
    EXPECT_NE(copy->get_varbind_list(), nullptr);
    EXPECT_EQ(copy->assign(nullptr), -2);
    EXPECT_EQ(copy->copy_header(nullptr), -2);
    // Assigning an object to itself must not drop the list before it is copied.
    EXPECT_EQ(copy->assign(copy.get()), 0);
    EXPECT_EQ(copy->get_varbind_list()->count(), 1u);

    pdu->reset();
    EXPECT_EQ(pdu->get_type(), -1);
    // Reset leaves -1 here, whereas a newly created PDU starts with error status 0.
    EXPECT_EQ(pdu->get_error_status(), -1);
    EXPECT_EQ(pdu->get_error_index(), 0);
    EXPECT_EQ(pdu->get_varbind_list(), nullptr);
    EXPECT_EQ(pdu->get_timestamp(), nullptr);
    EXPECT_EQ(pdu->get_enterprise(), nullptr);
    // A second reset finds the members already gone and must cope with that.
    pdu->reset();
}

}  // namespace
