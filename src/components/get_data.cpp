// CLucGetData: builds the target and the PDU of one device request and runs
// it through one session dispatcher, made on first need and kept for the
// component's life (with the open device's SNMPv3 cache, if any).
#include "components/get_data.h"

#include <chrono>
#include <cstring>
#include <new>

#include "components/request_parts.h"
#include "framework/log.h"
#include "framework/owned.h"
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

// The one PDU in m_parts is request and response at once: the add_oid_* calls fill it, exchange or
// get_data sends it, and the values are then taken out of it. A further request would start from
// what the last response left there, so init, which makes an empty PDU, has to run first.
class CLucGetData final : public CLucRequestComponent<ILucGetData> {
public:
    explicit CLucGetData(const LucWalkLimits& limits) noexcept : m_limits(limits) {}

    std::int32_t add_oid_string(const char* oid, bool append_zero) override {
        return m_parts.add_oid(oid, append_zero);
    }
    std::int32_t add_oid_integer(const char* oid, const char* index, int value) override;
    std::int32_t share_row_index(const char* entry) override;
    std::int32_t set_data() override;
    std::int32_t get_data(ILusObjectList* rows, const char* root) override;
    std::int32_t get_string(char* out, std::size_t size) override;
    std::int32_t get_integers(int* out, int count) override;
    std::int32_t get_integer(int* out) override;
    // Tables registered with share_row_index stay registered over a second init; only the parts
    // and, when it no longer fits, the dispatcher are replaced.
    std::int32_t init(const LucEndpoint& endpoint) override {
        // A dispatcher made with another cache or socket goes.
        if (endpoint.v3_cache != m_v3_cache || endpoint.sockets != m_sockets) m_dispatcher.reset();
        // Recorded before the parts are built, so that the comparison above still describes the
        // kept dispatcher after a failed init.
        m_v3_cache = endpoint.v3_cache;
        m_sockets = endpoint.sockets;
        return m_parts.init(endpoint);
    }

private:
    ~CLucGetData() override = default;

    // The component's dispatcher, made on first use; null with the status.
    SessionDispatcher* dispatcher(std::int32_t* status);

    // One request of `type`; the response is written into the PDU.
    std::int32_t exchange(std::int32_t type);
    // The first value of the response, or null when there is none.
    luc::Owned<ILusValue> take_value();

    ILusPdu* pdu() const { return m_parts.pdu(); }
    ILusSnmpTarget* current_target() const { return m_parts.current_target(); }

    LucWalkLimits m_limits;
    // The first m_shared_count slots are in use. get_data lends their texts to the stepper, so
    // they must not change during a walk.
    CLucByteString m_shared[kLucWalkMaxSharedTables];
    std::size_t m_shared_count = 0;
    CLusV3Cache* m_v3_cache = nullptr;
    CLusSocketHolder* m_sockets = nullptr;
    // Declared last and so destroyed first, while the PDU and the target in the base class still
    // exist.
    luc::Owned<SessionDispatcher> m_dispatcher;
};

// The status is passed on only when a dispatcher has to be made; on reuse it keeps the caller's
// value, which is why callers set it to kOk beforehand.
SessionDispatcher* CLucGetData::dispatcher(std::int32_t* status) {
    if (!m_dispatcher) m_dispatcher.reset(create_session_dispatcher(status, m_v3_cache, m_sockets));
    return m_dispatcher.get();
}

// Adds a name with an INTEGER value, as a SET needs: oid "1.3.6.1.2.1.2.2.1.7", index "3" and
// value 2 give the binding 1.3.6.1.2.1.2.2.1.7.3 = 2.
std::int32_t CLucGetData::add_oid_integer(const char* oid, const char* index, int value) {
    if (pdu() == nullptr) return luc::kNotInitialised;
    std::int32_t status = luc::kOk;
    luc::Owned<ILusOid> id(lus_create_oid_text(oid, &status));
    if (!id) return status;
    luc::Owned<ILusValue> v(lus_create_value_int(value, ILusValue::SYNTAX_INTEGER, &status));
    if (!v) return status;
    // Both objects still belong to this function here, so a refused index frees them and leaves
    // the PDU as it was.
    status = id->append_text(index);
    if (status != luc::kOk) return status;
    // The PDU takes both, also when it fails.
    return pdu()->add(id.release(), v.release());
}

// A slot counts only once its text is stored: after a failed assign the next call uses the same
// slot again. A full array is answered like a null entry.
std::int32_t CLucGetData::share_row_index(const char* entry) {
    if (entry == nullptr || m_shared_count == kLucWalkMaxSharedTables) return luc::kInvalidArg;
    const std::int32_t status = m_shared[m_shared_count].assign(entry);
    if (status == luc::kOk) ++m_shared_count;
    return status;
}

// The checks come first, so a call before init neither changes the PDU nor makes a dispatcher. A
// result of kOk does not rule out an error status inside the response; set_data reads that
// separately.
std::int32_t CLucGetData::exchange(std::int32_t type) {
    ILusSnmpTarget* target = current_target();
    if (pdu() == nullptr || target == nullptr) return luc::kNotInitialised;
    pdu()->set_type(type);
    std::int32_t status = luc::kOk;
    SessionDispatcher* session = dispatcher(&status);
    if (session == nullptr) return status;
    return session->send_sync(pdu(), target);
}

std::int32_t CLucGetData::set_data() {
    const std::int32_t status = exchange(ILusPdu::PDU_SET);
    if (status != luc::kOk) return status;
    // Any error status means the agent did not apply the SET (noSuchName and
    // noAccess included): report it as refused rather than as success.
    return pdu()->get_error_status() != 0 ? luc::kNotAvailable : luc::kOk;
}

// Takes the binding out of the PDU instead of looking at it, so repeated calls go through the
// response in order. The OID is not asked for.
luc::Owned<ILusValue> CLucGetData::take_value() {
    ILusValue* value = nullptr;
    if (!pdu()->take_front(nullptr, &value)) return nullptr;
    return luc::Owned<ILusValue>(value);
}

std::int32_t CLucGetData::get_integer(int* out) {
    if (out == nullptr) return luc::kInvalidArg;
    const std::int32_t status = exchange(ILusPdu::PDU_GET);
    if (status != luc::kOk) return status;
    const luc::Owned<ILusValue> value = take_value();
    // From here back *out has not been written, so a failed call leaves the caller's number alone.
    if (!value) return luc::kNotAvailable;
    *out = value->get_int32(nullptr);
    return luc::kOk;
}

// Values are matched by position: out[0] belongs to the first OID added. If count is 4 and the
// response holds three values, out[0] to out[2] are filled and the result is kNotAvailable.
std::int32_t CLucGetData::get_integers(int* out, int count) {
    if (out == nullptr && count > 0) return luc::kInvalidArg;
    const std::int32_t status = exchange(ILusPdu::PDU_GET);
    if (status != luc::kOk) return status;
    for (int i = 0; i < count; ++i) {
        const luc::Owned<ILusValue> value = take_value();
        if (!value) return luc::kNotAvailable;
        out[i] = value->get_int32(nullptr);
    }
    return luc::kOk;
}

std::int32_t CLucGetData::get_string(char* out, std::size_t size) {
    if (out == nullptr || size == 0) return luc::kInvalidArg;
    const std::int32_t status = exchange(ILusPdu::PDU_GET);
    if (status != luc::kOk) return status;
    const luc::Owned<ILusValue> value = take_value();
    if (!value) return luc::kNotAvailable;
    std::int32_t text_status = luc::kOk;
    const luc::Owned<ILusBuffer> text(value->to_text(&text_status));
    // Only a missing buffer or lack of memory fails the call; another status that comes with a
    // buffer still yields its text.
    if (!text || text_status == luc::kNoMemory) return luc::kNoMemory;
    if (text->data() != nullptr) {
        const char* data = text->data();
        // The copy ends at the buffer's last byte, the end of the text or an embedded NUL,
        // whichever comes first. With size 4 and the text "switch", n stops at 3 and out holds
        // "swi" and the NUL.
        std::size_t n = 0;
        while (n + 1 < size && n < text->length() && data[n] != '\0') ++n;
        std::memcpy(out, data, n);
        out[n] = '\0';
    }
    return luc::kOk;
}

// Each round sends the PDU, has the stepper line the reply up in place, and stores a clone as the
// row. The names left in the PDU are where the next GetNext asks from. Rows already appended stay
// in the list when a later round fails.
std::int32_t CLucGetData::get_data(ILusObjectList* rows, const char* root) {
    ILusSnmpTarget* target = current_target();
    if (pdu() == nullptr || target == nullptr) return luc::kNotInitialised;
    if (rows == nullptr || root == nullptr) return luc::kInvalidArg;
    std::int32_t status = luc::kOk;
    // The root names the first column; the stepper bounds each column by its
    // own OID, so the text is only checked here.
    if (!luc::Owned<ILusOid>(lus_create_oid_text(root, &status))) return status;
    // The columns as requested: the replies are lined up against them.
    const luc::Owned<ILusVarBindList> columns(
        pdu()->get_varbind_list() != nullptr ? pdu()->get_varbind_list()->clone(&status) : nullptr);
    // A status still kOk means that there was no list to clone, rather than that cloning failed.
    if (!columns) return status != luc::kOk ? status : luc::kNotAvailable;
    SessionDispatcher* session = dispatcher(&status);
    if (session == nullptr) return status;
    LucWalkTables tables;
    for (; tables.count < m_shared_count; ++tables.count) tables.shared[tables.count] = m_shared[tables.count].c_str();
    CLucWalkStepper stepper(columns.get(), m_limits, tables);
    // A steady clock, so that setting the system time during a walk neither cuts nor prolongs it.
    const auto started = std::chrono::steady_clock::now();
    std::size_t kept = 0;
    for (;;) {
        // Also the way back after AGAIN: the stepper has rebuilt the bindings, and prepare drops
        // the retired columns before they are sent again.
        status = stepper.prepare(pdu());
        if (status != luc::kOk) break;
        pdu()->set_type(ILusPdu::PDU_GETNEXT);
        status = session->send_sync(pdu(), target);
        if (status != luc::kOk) break;
        // Measured once the reply is in: an exchange under way is not broken off, so a walk can
        // pass its time limit by that much.
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
        const ELucWalkStep step = stepper.step(pdu(), kept, static_cast<std::int64_t>(elapsed), &status);
        // The stepper looks for the table's end before the limits. With max_rows 2, a table of
        // exactly two rows ends normally with kOk; only a third row gives CUT, with kNotAvailable
        // as the status.
        if (step == ELucWalkStep::CUT) {
            luc_log("Zil", LOG_ERROR, "get_data(): walk cut after %zu rows, %lld ms, at row %s", kept,
                    static_cast<long long>(elapsed), stepper.last_index());
            break;
        }
        // No row came with this reply, so nothing is stored and kept does not grow.
        if (step == ELucWalkStep::AGAIN) continue;
        // END remains here, and status already tells why: kOk at the end of the table, an error
        // otherwise.
        if (step != ELucWalkStep::ROW) break;
        // The PDU itself goes on as the next request, so the list gets a copy.
        luc::Owned<ILusPdu> row(pdu()->clone(&status));
        if (!row) break;
        status = rows->push_back(row.get());
        // The row is still owned here after a failed push_back and is freed on leaving the loop.
        if (status != luc::kOk) break;
        row.release();  // the list has it
        ++kept;
    }
    return status;
}

}  // namespace

ILucGetData* luc_create_get_data(std::int32_t* status) { return luc_create_get_data(LucWalkLimits{}, status); }

// Lack of memory shows as null and kNoMemory, not as an exception. The destructor is not
// accessible to callers, so the object ends with release().
ILucGetData* luc_create_get_data(const LucWalkLimits& limits, std::int32_t* status) {
    ILucGetData* object = new (std::nothrow) CLucGetData(limits);
    luc::set_status(status, object != nullptr ? luc::kOk : luc::kNoMemory);
    return object;
}
