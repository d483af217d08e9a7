/*
 * Checks how the registry chooses its current factory and drives one coder per packet. The fake
 * factory builds coders that write what they were handed into the CoderLog inside the factory, so
 * a test can still read it after the coder has deleted itself. A test scripts the outcome through
 * run_status and fail_creation before it calls encode_packet or decode_packet, then compares the
 * returned status with the log. The factory must outlive its coders, which hold a pointer into it.
 */
#include "framework/stream_registry.h"

#include <gtest/gtest.h>

namespace {

// Records what the registry hands to its coders; the run's status is scripted.
struct CoderLog {
    ILusRawPacket* raw = nullptr;
    ILusSnmpPacket* packet = nullptr;
    // Kind and mode start at values that the decode test does not expect (12345 and true), so its
    // -1 and false can only come from the setters.
    std::int32_t kind = 12345;
    bool header_only = true;
    int created = 0;
    int released = 0;
};

// Shared body of both fakes, with TBase as the coder interface to implement. The log pointer must
// not be null, because the constructor counts through it at once.
template <class TBase>
class CFakeCoder : public TBase {
public:
    CFakeCoder(CoderLog* log, std::int32_t run_status) : m_log(log), m_status(run_status) { ++log->created; }
    std::int32_t visit_community_target(ILusCommunityTarget*) override { return luc::kNotSupported; }
    std::int32_t visit_v3_target(ILusV3Target*) override { return luc::kNotSupported; }
    // The count goes to the log outside the object, so it survives the delete. A coder must
    // therefore come from new and must not be touched after release.
    void release() override {
        ++m_log->released;
        delete this;
    }
    std::int32_t run(ILusSnmpPacket* packet) override {
        m_log->packet = packet;
        return m_status;
    }
    std::int32_t visit_pdu(ILusPdu*) override { return 0; }
    std::int32_t visit_varbind_list(ILusVarBindList*) override { return 0; }
    std::int32_t visit_varbind(ILusVarBind*) override { return 0; }
    std::int32_t visit_pdu_header(ILusPdu*) override { return 0; }
    std::int32_t visit_v1_trap_header(ILusPdu*) override { return 0; }
    std::int32_t visit_v2_trap_header(ILusPdu*) override { return luc::kNotSupported; }
    void set_raw_packet(ILusRawPacket* raw) override { m_log->raw = raw; }

protected:
    CoderLog* m_log;
    std::int32_t m_status;
};

class CFakeEncoder final : public CFakeCoder<ILusStreamEncoder> {
public:
    using CFakeCoder::CFakeCoder;
    // Fixed whatever the run returned, which lets a test see that the count is also fetched after
    // a failed run.
    std::int32_t written_count() override { return 3; }
};

class CFakeDecoder final : public CFakeCoder<ILusStreamDecoder> {
public:
    using CFakeCoder::CFakeCoder;
    void set_target_kind(std::int32_t kind) override { m_log->kind = kind; }
    void set_header_only(bool header_only) override { m_log->header_only = header_only; }
};

class CFakeFactory final : public ILusTransStreamFactory {
public:
    explicit CFakeFactory(const char* name) : m_name(name) {}
    const char* get_name() override { return m_name; }
    ILusStreamEncoder* create_encoder(std::int32_t* status) override {
        // A refused creation gives a status and a null pointer together, and leaves log.created
        // alone because no coder is constructed.
        if (fail_creation) {
            *status = luc::kNoMemory;
            return nullptr;
        }
        *status = 0;
        // run_status is copied here, so changing it affects only coders created afterwards.
        return new CFakeEncoder(&log, run_status);
    }
    ILusStreamDecoder* create_decoder(std::int32_t* status) override {
        if (fail_creation) {
            *status = luc::kNoMemory;
            return nullptr;
        }
        *status = 0;
        return new CFakeDecoder(&log, run_status);
    }

    CoderLog log;
    std::int32_t run_status = 0;
    bool fail_creation = false;

private:
    const char* m_name;
};

// Stand-ins: the registry only passes these pointers on.
int g_raw_storage, g_packet_storage;
// The address of an int gives a non-null pointer that can be compared but must not be dereferenced
// as a packet.
ILusRawPacket* const kRaw = reinterpret_cast<ILusRawPacket*>(&g_raw_storage);
ILusSnmpPacket* const kPacket = reinterpret_cast<ILusSnmpPacket*>(&g_packet_storage);

TEST(StreamRegistry, WithoutCurrentFactoryEveryEntryAnswersNotInitialised) {
    CLusStreamRegistry registry;
    EXPECT_EQ(registry.current_factory(), nullptr);
    std::int32_t count = 77;
    EXPECT_EQ(registry.encode_packet(kPacket, kRaw, &count), luc::kNotInitialised);
    // The caller's count is not written when no factory is current: 77 stays 77.
    EXPECT_EQ(count, 77);
    // Null arguments still answer kNotInitialised, so the missing factory is reported ahead of bad
    // arguments.
    EXPECT_EQ(registry.encode_packet(nullptr, nullptr, nullptr), luc::kNotInitialised);
    EXPECT_EQ(registry.decode_packet(kRaw, kPacket), luc::kNotInitialised);
    EXPECT_EQ(registry.decode_packet(nullptr, nullptr), luc::kNotInitialised);
}

TEST(StreamRegistry, RegisterAppendsAndMakesCurrent) {
    CLusStreamRegistry registry;
    CFakeFactory first("first"), second("second");
    EXPECT_EQ(registry.register_factory(nullptr), luc::kInvalidArg);
    EXPECT_EQ(registry.factory_count(), 0u);
    ASSERT_EQ(registry.register_factory(&first), 0);
    EXPECT_EQ(registry.current_factory(), &first);
    ASSERT_EQ(registry.register_factory(&second), 0);
    EXPECT_EQ(registry.current_factory(), &second);
    ASSERT_EQ(registry.factory_count(), 2u);
    EXPECT_EQ(registry.factory_at(0), &first);
    EXPECT_EQ(registry.factory_at(1), &second);
    // An index equal to the count is out of range and gives null instead of an error.
    EXPECT_EQ(registry.factory_at(2), nullptr);

    // The swap hands back the factory that was current. Passing null leaves none current, and
    // decoding then answers as on an empty registry.
    EXPECT_EQ(registry.swap_current_factory(nullptr), &second);
    EXPECT_EQ(registry.decode_packet(kRaw, kPacket), luc::kNotInitialised);
    EXPECT_EQ(registry.swap_current_factory(&first), nullptr);
    EXPECT_EQ(registry.current_factory(), &first);
}

TEST(StreamRegistry, EncodePacketRunsOneFreshEncoder) {
    CLusStreamRegistry registry;
    CFakeFactory factory("TransStream");
    ASSERT_EQ(registry.register_factory(&factory), 0);

    EXPECT_EQ(registry.encode_packet(nullptr, kRaw, nullptr), luc::kInvalidArg);
    EXPECT_EQ(registry.encode_packet(kPacket, nullptr, nullptr), luc::kInvalidArg);
    // Both null arguments were refused before a coder was created.
    EXPECT_EQ(factory.log.created, 0);

    std::int32_t count = -1;
    EXPECT_EQ(registry.encode_packet(kPacket, kRaw, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(factory.log.raw, kRaw);
    EXPECT_EQ(factory.log.packet, kPacket);

    // The run's failure comes back, the count still reports and the encoder ends.
    factory.run_status = -211;
    // Reset so that the 3 expected below must come from this failing call and not from the earlier
    // one.
    count = -1;
    EXPECT_EQ(registry.encode_packet(kPacket, kRaw, &count), -211);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(registry.encode_packet(kPacket, kRaw, nullptr), -211);
    // One good run and two failing ones make three coders, each released; the two refused calls
    // added none.
    EXPECT_EQ(factory.log.created, 3);
    EXPECT_EQ(factory.log.released, 3);

    factory.fail_creation = true;
    EXPECT_EQ(registry.encode_packet(kPacket, kRaw, &count), luc::kNoMemory);
}

TEST(StreamRegistry, DecodePacketPassesKindAndMode) {
    CLusStreamRegistry registry;
    CFakeFactory factory("TransStream");
    ASSERT_EQ(registry.register_factory(&factory), 0);

    EXPECT_EQ(registry.decode_packet(nullptr, kPacket), luc::kInvalidArg);
    EXPECT_EQ(registry.decode_packet(kRaw, nullptr), luc::kInvalidArg);

    EXPECT_EQ(registry.decode_packet(kRaw, kPacket), 0);
    // With the last two arguments left out, the decoder is given kind -1 and the full, not
    // header-only, mode.
    EXPECT_EQ(factory.log.kind, -1);
    EXPECT_FALSE(factory.log.header_only);
    EXPECT_EQ(factory.log.raw, kRaw);
    EXPECT_EQ(factory.log.packet, kPacket);

    factory.run_status = -250;
    EXPECT_EQ(registry.decode_packet(kRaw, kPacket, 0, true), -250);
    EXPECT_EQ(factory.log.kind, 0);
    EXPECT_TRUE(factory.log.header_only);
    // The failed run released its decoder too: two created, two released.
    EXPECT_EQ(factory.log.created, factory.log.released);

    factory.fail_creation = true;
    EXPECT_EQ(registry.decode_packet(kRaw, kPacket), luc::kNoMemory);
}

TEST(StreamRegistry, ProcessRegistryIsOneObject) {
    CLusStreamRegistry* registry = lus_get_stream_registry();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry, lus_get_stream_registry());
}

}  // namespace
