// CLucGetData: builds the target and the PDU of one device request and runs
// it through a session dispatcher created for each exchange or walk.
#include "components/get_data.h"

#include <chrono>
#include <cstring>
#include <new>

#include "components/request_parts.h"
#include "framework/log.h"
#include "framework/status.h"
#include "net/address_service.h"
#include "snmp/model/packet_list.h"
#include "snmp/model/oid.h"
#include "snmp/model/pdu.h"
#include "snmp/model/target.h"
#include "snmp/model/value.h"
#include "snmp/model/varbind.h"
#include "snmp/model/varbind_list.h"
#include "snmp/session/session_dispatcher.h"

namespace {

class CLucGetData final : public ILucGetData {
public:
    explicit CLucGetData(const LucWalkLimits& limits) noexcept : m_limits(limits) {}

    void release() override { delete this; }

    void set_community(const char* text) override { m_parts.set_community(text); }

    std::int32_t init(const char* address, ILucNetworkAddress::EProtocol protocol, std::uint16_t port,
                      int version, const LucV3Params* params, int timeout, int retries,
                      unsigned max_message_size) override {
        return m_parts.init(address, protocol, port, version, params, timeout, retries, max_message_size);
    }
    std::int32_t add_oid_string(const char* oid, bool append_zero) override;
    std::int32_t add_oid_integer(const char* oid, const char* index, int value) override;
    std::int32_t set_data() override;
    std::int32_t get_data(ILusObjectList* rows, const char* root) override;
    std::int32_t get_string(char* out, std::size_t size) override;
    std::int32_t get_integers(int* out, int count) override;
    std::int32_t get_integer(int* out) override;
    std::int32_t get_protocol(const char* address, ILucNetworkAddress::EProtocol* out) override {
        if (address == nullptr || out == nullptr) return luc::kInvalidArg;
        return luc_address_protocol(address, out);
    }

private:
    ~CLucGetData() override = default;

    // One request of `type`; the response is written into the PDU.
    std::int32_t exchange(std::int32_t type);

    ILusPdu* pdu() const { return m_parts.pdu(); }
    ILusSnmpTarget* current_target() const { return m_parts.current_target(); }

    CLucRequestParts m_parts;
    LucWalkLimits m_limits;
};

std::int32_t CLucGetData::add_oid_string(const char* oid, bool append_zero) {
    if (pdu() == nullptr) return luc::kNotInitialised;
    std::int32_t status = luc::kOk;
    ILusOid* id = lus_create_oid_text(oid, &status);
    if (id == nullptr) return status;
    if (append_zero) {
        status = id->append_text("0");
        if (status != luc::kOk) {
            id->release();
            return status;
        }
    }
    return pdu()->add(id, nullptr);
}

std::int32_t CLucGetData::add_oid_integer(const char* oid, const char* index, int value) {
    if (pdu() == nullptr) return luc::kNotInitialised;
    std::int32_t status = luc::kOk;
    ILusOid* id = lus_create_oid_text(oid, &status);
    if (id == nullptr) return status;
    ILusValue* v = lus_create_value_int(value, ILusValue::SYNTAX_INTEGER, &status);
    if (v == nullptr) {
        id->release();
        return status;
    }
    status = id->append_text(index);
    if (status == luc::kOk) return pdu()->add(id, v);
    id->release();
    v->release();
    return status;
}

std::int32_t CLucGetData::exchange(std::int32_t type) {
    ILusSnmpTarget* target = current_target();
    if (pdu() == nullptr || target == nullptr) return luc::kNotInitialised;
    pdu()->set_type(type);
    std::int32_t status = luc::kOk;
    SessionDispatcher* dispatcher = create_session_dispatcher(&status);
    if (dispatcher == nullptr) return status;
    status = dispatcher->send_sync(pdu(), target);
    dispatcher->release();
    return status;
}

std::int32_t CLucGetData::set_data() {
    const std::int32_t status = exchange(ILusPdu::PDU_SET);
    if (status != luc::kOk) return status;
    // Any error status means the agent did not apply the SET (noSuchName and
    // noAccess included): report it as refused rather than as success.
    return pdu()->get_error_status() != 0 ? luc::kNotAvailable : luc::kOk;
}

std::int32_t CLucGetData::get_integer(int* out) {
    if (out == nullptr) return luc::kInvalidArg;
    const std::int32_t status = exchange(ILusPdu::PDU_GET);
    if (status != luc::kOk) return status;
    ILusValue* value = nullptr;
    if (!pdu()->take_front(nullptr, &value) || value == nullptr) return luc::kNotAvailable;
    *out = value->get_int32(nullptr);
    value->release();
    return luc::kOk;
}

std::int32_t CLucGetData::get_integers(int* out, int count) {
    if (out == nullptr && count > 0) return luc::kInvalidArg;
    const std::int32_t status = exchange(ILusPdu::PDU_GET);
    if (status != luc::kOk) return status;
    for (int i = 0; i < count; ++i) {
        ILusValue* value = nullptr;
        if (!pdu()->take_front(nullptr, &value) || value == nullptr) return luc::kNotAvailable;
        out[i] = value->get_int32(nullptr);
        value->release();
    }
    return luc::kOk;
}

std::int32_t CLucGetData::get_string(char* out, std::size_t size) {
    if (out == nullptr || size == 0) return luc::kInvalidArg;
    const std::int32_t status = exchange(ILusPdu::PDU_GET);
    if (status != luc::kOk) return status;
    ILusValue* value = nullptr;
    if (!pdu()->take_front(nullptr, &value) || value == nullptr) return luc::kNotAvailable;
    std::int32_t text_status = luc::kOk;
    ILusBuffer* text = value->to_text(&text_status);
    if (text == nullptr || text_status == luc::kNoMemory) {
        if (text != nullptr) text->release();
        value->release();
        return luc::kNoMemory;
    }
    if (text->data() != nullptr) {
        const char* data = text->data();
        std::size_t n = 0;
        while (n + 1 < size && n < text->length() && data[n] != '\0') ++n;
        std::memcpy(out, data, n);
        out[n] = '\0';
    }
    text->release();
    value->release();
    return luc::kOk;
}

std::int32_t CLucGetData::get_data(ILusObjectList* rows, const char* root) {
    ILusSnmpTarget* target = current_target();
    if (pdu() == nullptr || target == nullptr) return luc::kNotInitialised;
    if (rows == nullptr || root == nullptr) return luc::kInvalidArg;
    std::int32_t status = luc::kOk;
    // The root names the first column; the stepper bounds each column by its
    // own OID, so the text is only checked here.
    ILusOid* root_oid = lus_create_oid_text(root, &status);
    if (root_oid == nullptr) return status;
    root_oid->release();
    // The columns as requested: the replies are lined up against them.
    ILusVarBindList* columns =
        pdu()->get_varbind_list() != nullptr ? pdu()->get_varbind_list()->clone(&status) : nullptr;
    if (columns == nullptr) return status != luc::kOk ? status : luc::kNotAvailable;
    SessionDispatcher* dispatcher = create_session_dispatcher(&status);
    if (dispatcher == nullptr) {
        columns->release();
        return status;
    }
    CLucWalkStepper stepper(columns, m_limits);
    const auto started = std::chrono::steady_clock::now();
    std::size_t kept = 0;
    for (;;) {
        pdu()->set_type(ILusPdu::PDU_GETNEXT);
        status = dispatcher->send_sync(pdu(), target);
        if (status != luc::kOk) break;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
        const ELucWalkStep step = stepper.step(pdu(), kept, static_cast<std::int64_t>(elapsed), &status);
        if (step == ELucWalkStep::CUT) {
            luc_log("Zil", LOG_ERROR, "get_data(): walk cut after %zu rows, %lld ms, at row %s", kept,
                    static_cast<long long>(elapsed), stepper.last_index());
            break;
        }
        if (step != ELucWalkStep::ROW) break;
        ILusPdu* row = pdu()->clone(&status);
        if (row == nullptr) break;
        status = rows->push_back(row);
        if (status != luc::kOk) {
            row->release();
            break;
        }
        ++kept;
    }
    columns->release();
    dispatcher->release();
    return status;
}

}  // namespace

ILucGetData* luc_create_get_data(std::int32_t* status) { return luc_create_get_data(LucWalkLimits{}, status); }

ILucGetData* luc_create_get_data(const LucWalkLimits& limits, std::int32_t* status) {
    ILucGetData* object = new (std::nothrow) CLucGetData(limits);
    luc::set_status(status, object != nullptr ? luc::kOk : luc::kNoMemory);
    return object;
}
