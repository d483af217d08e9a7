#include "components/walk_step.h"

#include <cstring>
#include <utility>

#include "framework/owned.h"
#include "framework/status.h"
#include "snmp/model/oid.h"
#include "snmp/model/pdu.h"
#include "snmp/model/value.h"
#include "snmp/model/varbind.h"
#include "snmp/model/varbind_list.h"

namespace {

using lus::kErrorNoSuchName;

// Numeric order of two dotted OID texts, arc by arc: <0, 0 or >0. (The
// textual relation of ILusOid puts "1.10" before "1.9".)
int compare_arcs(const char* a, const char* b) {
    for (;;) {
        if (*a == '.') ++a;
        if (*b == '.') ++b;
        if (*a == '\0' || *b == '\0') return (*a != '\0') - (*b != '\0');
        std::uint64_t x = 0, y = 0;
        while (*a >= '0' && *a <= '9') x = x * 10 + static_cast<std::uint64_t>(*a++ - '0');
        while (*b >= '0' && *b <= '9') y = y * 10 + static_cast<std::uint64_t>(*b++ - '0');
        if (x != y) return x < y ? -1 : 1;
    }
}

// Length of an OID text without its last arc ("1.2.3" -> 3).
std::size_t parent_length(const char* oid) {
    const char* dot = std::strrchr(oid, '.');
    return dot == nullptr ? 0 : static_cast<std::size_t>(dot - oid);
}

bool same_table(const char* column, const char* first, std::size_t entry) {
    return parent_length(column) == entry && std::strncmp(column, first, entry) == 0;
}

// The index part (".3.1") of the column's cell in the reply, or null when the
// reply holds no cell of that column: it left the column, or it is an
// exception (an SNMPv2 endOfMibView names the request again).
const char* cell_index(const ILusVarBind* reply, const char* column) {
    const ILusOid* oid = reply != nullptr ? reply->get_oid() : nullptr;
    if (oid == nullptr || oid->text() == nullptr) return nullptr;
    const ILusValue* value = reply->get_value();
    if (value != nullptr && value->get_syntax() >= ILusValue::SYNTAX_NOSUCHOBJECT &&
        value->get_syntax() <= ILusValue::SYNTAX_ENDOFMIBVIEW) {
        return nullptr;
    }
    const char* text = oid->text();
    const std::size_t n = std::strlen(column);
    if (std::strncmp(text, column, n) != 0 || text[n] != '.' || text[n + 1] == '\0') return nullptr;
    return text + n;
}

// An empty cell of `column` in the row `index`: the binding asks again from
// there, so the column's next GetNext answers the cell it skipped to.
std::int32_t set_empty_cell(ILusVarBind* binding, const char* column, const char* index) {
    CLucByteString name;
    std::int32_t status = name.assign(column);
    if (status == luc::kOk) status = name.append(index);
    if (status != luc::kOk) return status;
    luc::Owned<ILusOid> oid(lus_create_oid_text(name.c_str(), &status));
    if (!oid) return status;
    luc::Owned<ILusValue> empty(lus_create_value(ILusValue::SYNTAX_NULL, &status));
    if (!empty) return status;
    binding->set_oid(oid.release());
    binding->set_value(empty.release());
    return luc::kOk;
}

}  // namespace

ELucWalkStep CLucWalkStepper::step(ILusPdu* reply, std::size_t rows, std::int64_t elapsed_ms,
                                   std::int32_t* status) noexcept {
    *status = luc::kOk;
    if (reply == nullptr || m_columns == nullptr || m_columns->count() == 0) {
        *status = luc::kInvalidArg;
        return ELucWalkStep::END;
    }
    if (const std::int32_t error = reply->get_error_status(); error != 0) {
        // noSuchName is how an SNMPv1 agent says that its view has ended.
        if (error != kErrorNoSuchName) *status = luc::kNotAvailable;
        return ELucWalkStep::END;
    }
    ILusVarBindList* bindings = reply->get_varbind_list();
    if (bindings == nullptr || bindings->count() != m_columns->count()) {
        *status = luc::kNotAvailable;
        return ELucWalkStep::END;
    }

    const char* first = m_columns->at(0)->get_oid()->text();
    const std::size_t entry = parent_length(first);
    // The cells found while looking for the row, kept for lining up (of the
    // first kKeptCells columns; a further one is looked up again).
    constexpr std::size_t kKeptCells = 32;
    const char* cells[kKeptCells] = {};
    const char* row = nullptr;
    for (std::size_t i = 0; i < m_columns->count(); ++i) {
        const char* column = m_columns->at(i)->get_oid()->text();
        if (!same_table(column, first, entry)) continue;
        const char* index = cell_index(bindings->at(i), column);
        if (i < kKeptCells) cells[i] = index;
        // The cells of a full row have equal texts: no need to read arcs then.
        if (index != nullptr && (row == nullptr || (std::strcmp(index, row) != 0 && compare_arcs(index, row) < 0)))
            row = index;
    }
    // No column of the table has a cell left: the table has ended.
    if (row == nullptr) return ELucWalkStep::END;
    // A row that does not come after the last one would repeat the walk.
    if (!m_previous.empty() && compare_arcs(row, m_previous.c_str()) <= 0) return ELucWalkStep::END;
    if (rows >= m_limits.max_rows || elapsed_ms >= m_limits.max_milliseconds) {
        *status = luc::kNotAvailable;
        return ELucWalkStep::CUT;
    }

    // The row index is copied first: lining up replaces the OID it points into.
    // (A kept cell points into its own binding, which only it replaces.)
    CLucByteString& index = m_index;
    *status = index.assign(row);
    if (*status != luc::kOk) return ELucWalkStep::END;
    for (std::size_t i = 0; i < m_columns->count(); ++i) {
        const char* column = m_columns->at(i)->get_oid()->text();
        if (!same_table(column, first, entry)) continue;
        const char* cell = i < kKeptCells ? cells[i] : cell_index(bindings->at(i), column);
        if (cell != nullptr && std::strcmp(cell, index.c_str()) == 0) continue;
        *status = set_empty_cell(bindings->at(i), column, index.c_str());
        if (*status != luc::kOk) return ELucWalkStep::END;
    }
    // The buffers trade places: the next row's index is copied without allocating.
    std::swap(m_previous, m_index);
    return ELucWalkStep::ROW;
}
