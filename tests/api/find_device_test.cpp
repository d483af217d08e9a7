// Discovery object: supported-family match, filters, result order and read
// position, reached through the exported filter and read functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/zil_find_device.h"
#include "api/zil_handle.h"
#include "framework/status.h"
#include "support/netns.h"
#include "support/scripted_agent.h"
#include "zil.h"

namespace {

// Checks how discovery answers become a list of devices: an answer is kept when its OID belongs to
// the supported family and passes the caller's filters, and the list is then read back one device
// at a time. Answers are fed straight into the handle's find object, except in one test that runs
// a real discovery against a scripted agent. begin_result must come before keep_answer and starts
// an empty list, while filters stay on the handle until they are cleared.
constexpr char kFamily[] = "1.3.6.1.4.1.297.1.11.93.1.38.4.1";

TEST(ZilFindModel, WholeArcsOfTheSupportedFamily) {
    struct Case {
        std::string oid;
        bool kept;
    } cases[] = {
        {kFamily, true},
        {std::string(kFamily) + ".7", true},
        {std::string(kFamily) + ".1.3", true},
        {std::string(kFamily) + "2", false},  // last arc 12, not 1
        {"1.3.6.1.4.1.297.1.11.93.1.38.4", false},
        {"1.3.6.1.4.1.253.8.62.1", false},
        {"", false},
    };
    for (const Case& c : cases) {
        const char* model = zil_find_model_for_oid(c.oid.c_str());
        EXPECT_EQ(model != nullptr, c.kept) << c.oid;
        if (model != nullptr) {
            EXPECT_STREQ(model, "Lumaset X5120");
        }
    }
    EXPECT_EQ(zil_find_model_for_oid(nullptr), nullptr);
}

class ZilFindDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ZilInit(&m_handle), ZIL_OK); }
    void TearDown() override { ZilUnInit(m_handle); }

    CZilFindDevice& find() { return *m_handle->find(); }

    // Reads every device left from the read position: "address|model|oid".
    std::vector<std::string> read_all() {
        std::vector<std::string> out;
        // The bound ends the loop even if the read position never advanced; the lists in these
        // tests are far shorter.
        for (int guard = 0; guard < 100; ++guard) {
            // extra starts as "junk" so that the check for an empty text proves the call wrote to
            // it.
            char address[64], model[64], extra[64] = "junk", oid[64];
            if (ZilGetDeviceNext(m_handle, address, model, extra, oid) != 1) break;
            EXPECT_STREQ(extra, "");
            out.push_back(std::string(address) + "|" + model + "|" + oid);
        }
        return out;
    }

    CZilHandle* m_handle = nullptr;
};

TEST_F(ZilFindDeviceTest, LastKeptAnswerComesFirstAndResetRestarts) {
    find().begin_result();
    ASSERT_EQ(find().keep_answer(kFamily, "10.0.0.1"), 0);                    // A
    // A dropped answer also returns 0, so the status does not tell kept from dropped; the count
    // does, with 2 devices from 3 answers.
    ASSERT_EQ(find().keep_answer("1.3.6.1.4.1.9.1", "10.0.0.2"), 0);          // dropped
    ASSERT_EQ(find().keep_answer((std::string(kFamily) + ".1").c_str(), "10.0.0.3"), 0);  // B
    EXPECT_EQ(find().count(), 2);

    const std::vector<std::string> expected = {
        "10.0.0.3|Lumaset X5120|" + std::string(kFamily) + ".1",
        "10.0.0.1|Lumaset X5120|" + std::string(kFamily),
    };
    EXPECT_EQ(read_all(), expected);
    // Reading to the end keeps the list: further reads give nothing until the position is reset,
    // and then the same devices come again.
    EXPECT_TRUE(read_all().empty());
    ZilFindResetPosition(m_handle);
    EXPECT_EQ(read_all(), expected);
}

TEST_F(ZilFindDeviceTest, FiltersArePlainPrefixesAndPersistUntilCleared) {
    // One matching filter is enough: ".5" passes by this one and ".12" by the next, whose text it
    // begins with. The bare family OID is shorter than both and fails.
    ASSERT_EQ(ZilFindAddFilter(m_handle, "1.3.6.1.4.1.297.1.11.93.1.38.4.1.5"), ZIL_OK);
    ASSERT_EQ(ZilFindAddFilter(m_handle, "1.3.6.1.4.1.297.1.11.93.1.38.4.1.1"), ZIL_OK);
    find().begin_result();
    find().keep_answer(kFamily, "a");                                      // matches no filter
    find().keep_answer((std::string(kFamily) + ".12").c_str(), "b");       // plain prefix of .1
    find().keep_answer((std::string(kFamily) + ".5").c_str(), "c");
    find().keep_answer((std::string(kFamily) + ".7").c_str(), "d");
    EXPECT_EQ(find().count(), 2);

    ZilFindClearFilter(m_handle);
    find().begin_result();
    find().keep_answer(kFamily, "a");
    // One device, not three: begin_result dropped the two from before, and the bare family OID
    // passes now that no filter is left.
    EXPECT_EQ(find().count(), 1);
}

TEST_F(ZilFindDeviceTest, FiftyFilterSlotsThenDropped) {
    for (int i = 0; i < 50; ++i) {
        // None of these prefixes matches the family, so the count of 0 below shows that the 51st
        // filter was not stored; it would have let kFamily through.
        std::string prefix = "9." + std::to_string(i);
        ASSERT_EQ(ZilFindAddFilter(m_handle, prefix.c_str()), ZIL_OK) << i;
    }
    // The 51st is answered 0 and ignored.
    EXPECT_EQ(ZilFindAddFilter(m_handle, kFamily), ZIL_OK);
    find().begin_result();
    find().keep_answer(kFamily, "a");
    EXPECT_EQ(find().count(), 0);
}

TEST_F(ZilFindDeviceTest, TextsThatDoNotFitTheirFields) {
    // A filter of 64 characters would be cut to a broader prefix: refused.
    EXPECT_EQ(ZilFindAddFilter(m_handle, std::string(64, '1').c_str()), ZIL_E_INVALID_ARG);
    EXPECT_EQ(ZilFindAddFilter(m_handle, std::string(63, '1').c_str()), ZIL_OK);
    ZilFindClearFilter(m_handle);

    find().begin_result();
    // The family OID has 32 characters and each ".1" adds two, so the text ends at exactly 64, one
    // more than fits beside a terminator. It still lies in the family, which leaves its length as
    // the reason for dropping it.
    std::string long_oid = std::string(kFamily) + ".1";
    while (long_oid.size() < 64) long_oid += ".1";
    find().keep_answer(long_oid.c_str(), "10.0.0.1");                 // cut OID would be another one
    find().keep_answer(kFamily, std::string(64, 'f').c_str());        // cut address is unusable
    find().keep_answer(kFamily, std::string(63, 'f').c_str());
    EXPECT_EQ(find().count(), 1);
}

// One device per address text, the first kept answer: answers from other
// ports of the same host could not be told apart by the caller.
TEST_F(ZilFindDeviceTest, OneDevicePerAddressText) {
    find().begin_result();
    find().keep_answer("1.3.6.1.4.1.9.1", "10.0.0.1");                       // not the family: not kept
    find().keep_answer((std::string(kFamily) + ".2").c_str(), "10.0.0.1");   // first kept
    find().keep_answer((std::string(kFamily) + ".3").c_str(), "10.0.0.1");
    find().keep_answer(kFamily, "10.0.0.2");
    for (int i = 0; i < 100; ++i) find().keep_answer(kFamily, "10.0.0.1");
    EXPECT_EQ(find().count(), 2);
    const std::vector<std::string> expected = {
        "10.0.0.2|Lumaset X5120|" + std::string(kFamily),
        "10.0.0.1|Lumaset X5120|" + std::string(kFamily) + ".2",
    };
    EXPECT_EQ(read_all(), expected);
}

// A host that answers one discovery from five ports is one device.
TEST_F(ZilFindDeviceTest, HostAnsweringFromManyPortsIsOneDevice) {
    zil_test::Netns ns("find-ports");
    ZIL_REQUIRE_NETNS(ns);
    zil_test::ScriptedAgent::Options o;
    o.behaviour = "many-ports";
    o.port = 161;
    o.netns = ns.name();
    zil_test::ScriptedAgent agent(o);
    ASSERT_TRUE(agent.ok()) << agent.error();
    zil_test::NetnsScope inside(ns.name());
    ASSERT_TRUE(inside.ok()) << inside.error();
    int32_t count = -1;
    ASSERT_EQ(ZilFindDeviceSNMP(m_handle, "127.0.0.1", ZIL_PROTOCOL_UDP, 500, 0, &count), ZIL_OK);
    // Five replies sent and one device counted: the single result comes from merging, not from an
    // agent that answered once.
    EXPECT_EQ(agent.counter("replies"), 5);
    EXPECT_EQ(count, 1);
    const std::vector<std::string> expected = {"127.0.0.1|Lumaset X5120|" + std::string(kFamily)};
    EXPECT_EQ(read_all(), expected);
}

TEST_F(ZilFindDeviceTest, NoResultBeforeADiscovery) {
    // keep_answer is refused until begin_result has run; resetting and reading without a result
    // are allowed and give no device.
    EXPECT_EQ(find().keep_answer(kFamily, "a"), luc::kNotInitialised);
    ZilFindResetPosition(m_handle);
    EXPECT_TRUE(read_all().empty());
}

}  // namespace
