// Targets: creation values, kind data, copying and comparison, the address copy.
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/status.h"
#include "framework/stream_registry.h"
#include "snmp/model/target.h"
#include "framework/owned.h"

namespace {

using luc::Owned;

// A null text skips the setter and leaves the community unset, which equals treats as different
// from an empty string.
Owned<ILusSnmpTarget> community(const char* text) {
    Owned<ILusSnmpTarget> target(lus_create_target(ILusSnmpTarget::KIND_COMMUNITY));
    if (text != nullptr) {
        EXPECT_EQ(0, target->as_community()->set_community(text));
    }
    return target;
}

// The v3 fields and the target are two interfaces of one object, so owning the target side alone
// is enough. The v3 pointer must not be released as well.
Owned<ILusSnmpTarget> usm(const char* name) {
    ILusV3Target* v3 = lus_create_v3_target();
    EXPECT_EQ(0, v3->set_security_name(name));
    return Owned<ILusSnmpTarget>(v3->as_target());
}

// Parses the address text; a caller that goes on to use the result checks it for null first.
Owned<ILucNetworkAddress> address(const char* text, std::uint16_t port) {
    return Owned<ILucNetworkAddress>(luc_create_network_address_from_text(text, port));
}

TEST(Target, FactoriesAndCreationValues) {
    std::int32_t status = 99;
    Owned<ILusSnmpTarget> target(lus_create_target(0, &status));
    ASSERT_NE(nullptr, target);
    EXPECT_EQ(0, status);
    EXPECT_EQ(ILusSnmpTarget::KIND_COMMUNITY, target->get_kind());
    // Version starts at -1 rather than 0, because 0 is a value that other tests here set as a real
    // version.
    EXPECT_EQ(-1, target->get_version());
    EXPECT_EQ(-1, target->get_timeout());
    EXPECT_EQ(0, target->get_retries());
    EXPECT_EQ(0u, target->get_max_message_size());
    EXPECT_EQ(0, target->get_port());
    EXPECT_EQ(nullptr, target->get_address());
    // An unset community reads as null, while the text fields of a v3 target start as empty
    // strings.
    EXPECT_EQ(nullptr, target->as_community()->get_community());
    EXPECT_EQ(nullptr, target->as_v3());

    status = 99;
    // The general factory refuses kind 1 with null and kInvalidArg; v3 targets come from their own
    // factory.
    EXPECT_EQ(nullptr, lus_create_target(1, &status));
    EXPECT_EQ(luc::kInvalidArg, status);

    Owned<ILusSnmpTarget> v3(lus_create_v3_target(&status)->as_target());
    EXPECT_EQ(0, status);
    EXPECT_EQ(ILusSnmpTarget::KIND_V3, v3->get_kind());
    ILusV3Target* fields = v3->as_v3();
    ASSERT_NE(nullptr, fields);
    EXPECT_EQ(nullptr, v3->as_community());
    EXPECT_STREQ("", fields->get_security_name());
    EXPECT_STREQ("", fields->get_auth_pass_phrase());
    EXPECT_STREQ("", fields->get_priv_pass_phrase());
    EXPECT_STREQ("", fields->get_context_name());
    EXPECT_EQ(0, fields->get_security_level());
    EXPECT_EQ(0, fields->get_auth_protocol());
    EXPECT_EQ(0, fields->get_priv_protocol());
    // The engine id object exists from the start, merely with length 0, so it can be used without
    // a null check.
    EXPECT_EQ(0u, fields->get_engine_id()->length());
}

TEST(Target, QueryInterfaceAnswersOnlyItsOwnKind) {
    Owned<ILusSnmpTarget> c = community("x");
    Owned<ILusSnmpTarget> u = usm("user");
    struct Case {
        std::int32_t id;
        bool community;
        bool v3;
    };
    // Ids 0 and 1 are answered by both kinds, 2 and 3 only by the community target, 4 to 6 only by
    // the v3 target, and 7 by neither.
    for (const Case& k : {Case{0, true, true}, Case{1, true, true}, Case{2, true, false}, Case{3, true, false},
                          Case{4, false, true}, Case{5, false, true}, Case{6, false, true}, Case{7, false, false}}) {
        // Starts as a non-null dummy so that a refused query must be seen to write null, and is
        // set again before the second query so the first result cannot leak into it.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(k.community ? 0 : luc::kNoInterface, c->query_interface(k.id, &out)) << k.id;
        EXPECT_EQ(k.community, out != nullptr) << k.id;
        out = reinterpret_cast<void*>(1);
        EXPECT_EQ(k.v3 ? 0 : luc::kNoInterface, u->query_interface(k.id, &out)) << k.id;
        EXPECT_EQ(k.v3, out != nullptr) << k.id;
    }
    // Id 0 is answered otherwise, so this refusal comes from the missing output pointer alone.
    EXPECT_EQ(luc::kInvalidArg, c->query_interface(0, nullptr));
    // Going to the kind interface and back must give the same pointer, or an owner could end up
    // releasing through a different address.
    EXPECT_EQ(c.get(), c->as_community()->as_target());
    EXPECT_EQ(u.get(), u->as_v3()->as_target());
}

// The session's digest of the pass phrases must never outlive them: a stale
// one would key the engine cache with another phrase's keys.
TEST(Target, PhraseDigestIsForgottenWhenAPhraseChanges) {
    Owned<ILusSnmpTarget> u = usm("user");
    Owned<ILusSnmpTarget> other = usm("user");
    void* part = nullptr;
    // The memo is a part of the target, reached by id as an untyped pointer. It is valid only
    // while u lives and is not released separately.
    ASSERT_EQ(0, u->query_interface(ILusSnmpTarget::PART_V3_MEMO, &part));
    auto* memo = static_cast<ILusV3PhraseMemo*>(part);
    unsigned char digest[ILusV3PhraseMemo::kDigestSize];
    unsigned char got[ILusV3PhraseMemo::kDigestSize];
    // Fills the digest with 1, 2, 3 and so on, so a buffer of zeros or of one repeated byte cannot
    // pass the comparison.
    for (std::size_t i = 0; i < sizeof digest; ++i) digest[i] = static_cast<unsigned char>(i + 1);
    EXPECT_FALSE(memo->get_phrase_digest(got));

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The lambdas capture u and other by reference; both outlive the loop that calls them.
    const Change changes[] = {
        {"auth phrase", [&] { u->as_v3()->set_auth_pass_phrase("another auth phrase"); }},
        {"priv phrase", [&] { u->as_v3()->set_priv_pass_phrase("another priv phrase"); }},
        {"copy from another target", [&] { u->copy_from(other.get()); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Stored again in each round, because the change in the previous round has dropped it.
        memo->set_phrase_digest(digest);
        ASSERT_TRUE(memo->get_phrase_digest(got));
        EXPECT_EQ(0, std::memcmp(got, digest, sizeof got));
        u->as_v3()->set_security_name("someone");  // not a phrase: kept
        EXPECT_TRUE(memo->get_phrase_digest(got));
        change.apply();
        EXPECT_FALSE(memo->get_phrase_digest(got));
    }
    // A clone makes its own.
    memo->set_phrase_digest(digest);
    Owned<ILusSnmpTarget> copy(u->clone(nullptr));
    ASSERT_NE(nullptr, copy);
    // Redirects part to the memo of the clone, while memo still points to the one in u, which
    // holds a digest at this moment.
    ASSERT_EQ(0, copy->query_interface(ILusSnmpTarget::PART_V3_MEMO, &part));
    EXPECT_FALSE(static_cast<ILusV3PhraseMemo*>(part)->get_phrase_digest(got));
}

TEST(Target, CommunityEqualityIgnoresCommonFields) {
    Owned<ILusSnmpTarget> a = community("public");
    Owned<ILusSnmpTarget> b = community("public");
    // Versions 0 and 1 and an address on one side only make the common fields differ, yet the
    // targets stay equal because the community text decides.
    a->set_version(0);
    b->set_version(1);
    Owned<ILucNetworkAddress> one = address("10.0.0.1", 161);
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(0, a->set_address(one.get()));
    EXPECT_TRUE(a->equals(b.get()));

    // The temporary targets live until the end of the full expression, so the raw pointers from
    // get() stay valid during the comparison.
    EXPECT_TRUE(community(nullptr)->equals(community(nullptr).get()));
    EXPECT_FALSE(community(nullptr)->equals(community("").get()));
    EXPECT_FALSE(community("public")->equals(community("private").get()));
    EXPECT_FALSE(a->equals(nullptr));
    // The security name is the same text as the community, but targets of different kinds are
    // never equal here.
    EXPECT_FALSE(a->equals(usm("public").get()));

    // clear() drops the community text only.
    a->clear();
    EXPECT_EQ(nullptr, a->as_community()->get_community());
    EXPECT_EQ(0, a->get_version());
    EXPECT_NE(nullptr, a->get_address());
    EXPECT_EQ(0, a->as_community()->set_community(nullptr));
}

TEST(Target, SetAddressKeepsItsOwnCopy) {
    Owned<ILusSnmpTarget> target = community("p");
    Owned<ILucNetworkAddress> peer = address("192.168.1.10", 161);
    ASSERT_NE(nullptr, peer);
    ASSERT_EQ(0, target->set_address(peer.get()));
    ASSERT_NE(nullptr, target->get_address());
    EXPECT_NE(peer.get(), target->get_address());
    // Destroys the caller's address before the target's one is read. If the target had kept only
    // the pointer, the next two checks would read freed memory.
    peer.reset();
    EXPECT_STREQ("192.168.1.10", target->get_address()->get_address_text());
    EXPECT_EQ(161, target->get_address()->get_port());
    EXPECT_EQ(0, target->set_address(nullptr));
    EXPECT_EQ(nullptr, target->get_address());
}

TEST(Target, CloneAndCopyFromCarryEveryField) {
    Owned<ILusSnmpTarget> source = community("secret");
    // Each field gets something other than its creation value, such as 1500 against -1 for the
    // timeout, so a field that clone forgets shows up. Port 5000 also differs from 161 in the
    // address, which keeps the two ports apart.
    source->set_version(1);
    source->set_timeout(1500);
    source->set_retries(3);
    source->set_max_message_size(546);
    source->set_port(5000);
    Owned<ILucNetworkAddress> peer = address("10.1.2.3", 161);
    ASSERT_EQ(0, source->set_address(peer.get()));

    std::int32_t status = 99;
    Owned<ILusSnmpTarget> copy(source->clone(&status));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0, status);
    EXPECT_EQ(1, copy->get_version());
    EXPECT_EQ(1500, copy->get_timeout());
    EXPECT_EQ(3, copy->get_retries());
    EXPECT_EQ(546u, copy->get_max_message_size());
    EXPECT_EQ(5000, copy->get_port());
    ASSERT_NE(nullptr, copy->get_address());
    // Differing pointers with the same content show a deep copy, so either target can be destroyed
    // first.
    EXPECT_NE(source->get_address(), copy->get_address());
    EXPECT_STREQ("10.1.2.3", copy->get_address()->get_address_text());
    EXPECT_STREQ("secret", copy->as_community()->get_community());
    EXPECT_NE(source->as_community()->get_community(), copy->as_community()->get_community());

    // Another kind or null: -2.
    EXPECT_EQ(luc::kInvalidArg, copy->copy_from(nullptr));
    EXPECT_EQ(luc::kInvalidArg, copy->copy_from(usm("u").get()));
    EXPECT_EQ(luc::kInvalidArg, usm("u")->copy_from(source.get()));
    // Copying a target onto itself must succeed and keep the text; releasing the old text before
    // reading the source would lose it.
    EXPECT_EQ(0, copy->copy_from(copy.get()));
    EXPECT_STREQ("secret", copy->as_community()->get_community());
}

TEST(Target, UsmFieldsCopyAndCompare) {
    ILusV3Target* v3 = lus_create_v3_target();
    // The owner holds the object through its target side, so v3 stays usable for as long as source
    // lives.
    Owned<ILusSnmpTarget> source(v3->as_target());
    const std::string name32(32, 'n');
    EXPECT_EQ(0, v3->set_security_name(name32.c_str()));
    // The limit is 32 characters: 32 pass and 33 are refused. The next check shows that a refused
    // name leaves the earlier one in place.
    EXPECT_EQ(luc::kInvalidArg, v3->set_security_name(std::string(33, 'm').c_str()));
    EXPECT_EQ(name32, v3->get_security_name());
    EXPECT_EQ(0, v3->set_security_level(2));
    EXPECT_EQ(0, v3->set_auth_protocol(1));
    EXPECT_EQ(0, v3->set_priv_protocol(2));
    EXPECT_EQ(0, v3->set_auth_pass_phrase("authpass"));
    EXPECT_EQ(0, v3->set_priv_pass_phrase("privpass"));
    EXPECT_EQ(0, v3->set_context_name("ctx"));
    const std::uint8_t engine[] = {0x80, 0, 0, 0x01, 0x02};
    // The length is passed explicitly because the engine id contains zero bytes and cannot be
    // treated as a C string.
    EXPECT_EQ(0, v3->set_engine_id(engine, sizeof engine));

    Owned<ILusSnmpTarget> copy(source->clone());
    ASSERT_NE(nullptr, copy);
    ILusV3Target* c = copy->as_v3();
    EXPECT_EQ(name32, c->get_security_name());
    EXPECT_EQ(2, c->get_security_level());
    EXPECT_EQ(1, c->get_auth_protocol());
    EXPECT_EQ(2, c->get_priv_protocol());
    EXPECT_STREQ("authpass", c->get_auth_pass_phrase());
    EXPECT_STREQ("privpass", c->get_priv_pass_phrase());
    EXPECT_STREQ("ctx", c->get_context_name());
    EXPECT_TRUE(c->get_engine_id()->equals(engine, sizeof engine));
    EXPECT_TRUE(copy->equals(source.get()));

    // The engine id is not compared; every other kind field is.
    EXPECT_EQ(0, c->set_engine_id(engine, 0));
    EXPECT_EQ(0u, c->get_engine_id()->length());
    // Length 0 with a valid pointer and a null pointer with length 5 are both accepted. The copy
    // is left without the five bytes that source still has, and the two remain equal.
    EXPECT_EQ(0, c->set_engine_id(nullptr, 5));
    EXPECT_TRUE(copy->equals(source.get()));
    EXPECT_EQ(0, c->set_context_name(nullptr));
    EXPECT_STREQ("", c->get_context_name());
    EXPECT_FALSE(copy->equals(source.get()));
    // Restores the context first, so that the privacy protocol, 1 against 2, is the only
    // difference left for the last comparison.
    EXPECT_EQ(0, c->set_context_name("ctx"));
    EXPECT_EQ(0, c->set_priv_protocol(1));
    EXPECT_FALSE(copy->equals(source.get()));
}

// Counts the visits a target's accept makes.
class CVisitCounter final : public ILusTransStream {
public:
    // The comma operator counts the visit and returns 11, where the v3 visit returns 12. The code
    // therefore shows which visit ran and that accept passes its result through.
    std::int32_t visit_community_target(ILusCommunityTarget*) override { return ++community, 11; }
    std::int32_t visit_v3_target(ILusV3Target*) override { return ++v3, 12; }
    // Does nothing because the visitor lives on the test's stack and must not be deleted.
    void release() override {}
    // This and the visits below return 0, so a wrong dispatch would miss the expected 11 or 12.
    std::int32_t run(ILusSnmpPacket*) override { return 0; }
    std::int32_t visit_pdu(ILusPdu*) override { return 0; }
    std::int32_t visit_varbind_list(ILusVarBindList*) override { return 0; }
    std::int32_t visit_varbind(ILusVarBind*) override { return 0; }
    std::int32_t visit_pdu_header(ILusPdu*) override { return 0; }
    std::int32_t visit_v1_trap_header(ILusPdu*) override { return 0; }
    std::int32_t visit_v2_trap_header(ILusPdu*) override { return 0; }
    int community = 0;
    int v3 = 0;
};

TEST(Target, AcceptCallsTheVisitOfItsKind) {
    CVisitCounter visitor;
    EXPECT_EQ(11, community("c")->accept(&visitor));
    EXPECT_EQ(12, usm("u")->accept(&visitor));
    // A count of 1 for each kind rules out a second visit and a visit to the wrong method.
    EXPECT_EQ(1, visitor.community);
    EXPECT_EQ(1, visitor.v3);
}

}  // namespace
