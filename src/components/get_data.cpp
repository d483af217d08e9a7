// CLucGetData: builds the target and the PDU of one device request and runs
// it through a session dispatcher created for each exchange or walk.
#include "components/get_data.h"

#include <cstring>
#include <new>

#include "components/request_parts.h"
#include "framework/byte_string.h"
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

constexpr std::int32_t kErrorNoSuchName = 2;

// Numeric order of two dotted OID texts, arc by arc: <0, 0 or >0. (The
// textual relation of ILusOid puts "1.10" before "1.9".)
int compare_arcs(const char* a, const char* b) {
    for (;;) {
        if (*a == '\0' || *b == '\0') return (*a != '\0') - (*b != '\0');
        std::uint64_t x = 0, y = 0;
        while (*a >= '0' && *a <= '9') x = x * 10 + static_cast<std::uint64_t>(*a++ - '0');
        while (*b >= '0' && *b <= '9') y = y * 10 + static_cast<std::uint64_t>(*b++ - '0');
        if (x != y) return x < y ? -1 : 1;
        if (*a == '.') ++a;
        if (*b == '.') ++b;
    }
}

// Length of an OID text without its last arc ("1.2.3" -> 3).
std::size_t parent_length(const char* oid) {
    const char* dot = std::strrchr(oid, '.');
    return dot == nullptr ? 0 : static_cast<std::size_t>(dot - oid);
}

// A walk keeps the columns of the first column's table on the row that the
// first column reached. An agent that has no cell for such a column in that
// row (a sparse table) answers GetNext with the next cell it has, of a later
// row or of another column: that value belongs to no cell of this row, so the
// cell is kept empty (NULL, named by its own OID) and the column goes on from
// this row. Without this, the column would hand later rows' values to earlier
// rows for the rest of the walk. Columns of other tables (another entry OID,
// so possibly another index) are left as the agent answered them.
std::int32_t align_columns(ILusVarBindList* bindings, const ILusVarBindList* columns, const char* first) {
    if (bindings == nullptr || columns == nullptr || columns->count() != bindings->count()) return luc::kOk;
    if (columns->count() < 2) return luc::kOk;
    const char* column0 = columns->at(0)->get_oid()->text();
    const std::size_t n0 = std::strlen(column0);
    // The first column left its own column: nothing names a row to align to.
    if (std::strncmp(first, column0, n0) != 0 || first[n0] != '.') return luc::kOk;
    const char* index = first + n0;  // ".<row index>"
    const std::size_t entry = parent_length(column0);
    for (std::size_t i = 1; i < columns->count(); ++i) {
        const char* column = columns->at(i)->get_oid()->text();
        if (parent_length(column) != entry || std::strncmp(column, column0, entry) != 0) continue;
        ILusVarBind* binding = bindings->at(i);
        CLucByteString expected;
        std::int32_t status = expected.assign(column);
        if (status == luc::kOk) status = expected.append(index);
        if (status != luc::kOk) return status;
        const ILusOid* got = binding->get_oid();
        if (got != nullptr && std::strcmp(got->text(), expected.c_str()) == 0) continue;
        ILusOid* oid = lus_create_oid_text(expected.c_str(), &status);
        if (oid == nullptr) return status;
        ILusValue* empty = lus_create_value(ILusValue::SYNTAX_NULL, &status);
        if (empty == nullptr) {
            oid->release();
            return status;
        }
        binding->set_oid(oid);
        binding->set_value(empty);
    }
    return luc::kOk;
}

class CLucGetData final : public ILucGetData {
public:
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
    SessionDispatcher* dispatcher = create_session_dispatcher(&status);
    if (dispatcher == nullptr) return status;
    ILusOid* root_oid = lus_create_oid_text(root, &status);
    if (root_oid == nullptr) {
        dispatcher->release();
        return status;
    }
    // The columns as requested, to keep the replies of one table on one row.
    ILusVarBindList* columns = nullptr;
    if (pdu()->get_varbind_list() != nullptr) {
        columns = pdu()->get_varbind_list()->clone(&status);
        if (columns == nullptr) {
            root_oid->release();
            dispatcher->release();
            return status;
        }
    }
    // The OID the previous step ended on; a reply that does not move past it
    // (an agent that answers an error and echoes the request) ends the walk.
    ILusOid* previous = nullptr;
    for (;;) {
        pdu()->set_type(ILusPdu::PDU_GETNEXT);
        status = dispatcher->send_sync(pdu(), target);
        if (status != luc::kOk) break;
        const std::int32_t error = pdu()->get_error_status();
        if (error != 0) {
            // noSuchName is how an SNMPv1 agent says that its view has ended.
            if (error != kErrorNoSuchName) status = luc::kNotAvailable;
            break;
        }
        ILusPdu* first = pdu()->clone(&status);
        if (first == nullptr) break;
        ILusOid* oid = nullptr;
        if (!first->take_front(&oid, nullptr) || oid == nullptr) {
            first->release();
            status = luc::kNotAvailable;
            break;
        }
        first->release();
        const std::uint32_t relation = oid->compare(root_oid, &status);
        if (status != luc::kOk) {
            oid->release();
            break;
        }
        if (relation != ILusOid::RELATION_THIS_BELOW && relation != ILusOid::RELATION_OTHER_BELOW) {
            oid->release();
            break;
        }
        if (previous != nullptr && compare_arcs(oid->text(), previous->text()) <= 0) {
            oid->release();
            break;
        }
        status = align_columns(pdu()->get_varbind_list(), columns, oid->text());
        if (status != luc::kOk) {
            oid->release();
            break;
        }
        ILusPdu* row = pdu()->clone(&status);
        if (row == nullptr) {
            oid->release();
            break;
        }
        status = rows->push_back(row);
        if (status != luc::kOk) {
            row->release();
            oid->release();
            break;
        }
        if (previous != nullptr) previous->release();
        previous = oid;
    }
    if (previous != nullptr) previous->release();
    if (columns != nullptr) columns->release();
    root_oid->release();
    dispatcher->release();
    return status;
}

}  // namespace

ILucGetData* luc_create_get_data(std::int32_t* status) {
    ILucGetData* object = new (std::nothrow) CLucGetData();
    luc::set_status(status, object != nullptr ? luc::kOk : luc::kNoMemory);
    return object;
}
