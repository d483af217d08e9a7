#include "components/walk_step.h"

#include <cstring>
#include <new>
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

bool same_table(const char* column, const char* entry, std::size_t length) {
    return parent_length(column) == length && std::strncmp(column, entry, length) == 0;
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

// A NULL binding named `name`: "no cell" where the row has none.
std::int32_t set_null_cell(ILusVarBind* binding, const char* name) {
    std::int32_t status = luc::kOk;
    luc::Owned<ILusOid> oid(lus_create_oid_text(name, &status));
    if (!oid) return status;
    luc::Owned<ILusValue> empty(lus_create_value(ILusValue::SYNTAX_NULL, &status));
    if (!empty) return status;
    binding->set_oid(oid.release());
    binding->set_value(empty.release());
    return luc::kOk;
}

// An empty cell of `column` in the row `index`: the binding asks again from
// there, so the column's next GetNext answers the cell it skipped to.
std::int32_t set_empty_cell(ILusVarBind* binding, const char* column, const char* index) {
    CLucByteString name;
    std::int32_t status = name.assign(column);
    if (status == luc::kOk) status = name.append(index);
    if (status != luc::kOk) return status;
    return set_null_cell(binding, name.c_str());
}

}  // namespace

CLucWalkStepper::CLucWalkStepper(const ILusVarBindList* columns, const LucWalkLimits& limits,
                                 const LucWalkTables& tables) noexcept
    : m_columns(columns), m_limits(limits), m_tables(tables) {
    if (m_tables.count > kLucWalkMaxSharedTables) m_tables.count = kLucWalkMaxSharedTables;
}

std::int32_t CLucWalkStepper::classify() noexcept {
    if (m_kind) return luc::kOk;
    const std::size_t n = m_columns->count();
    m_kind.reset(new (std::nothrow) std::uint8_t[n]);
    m_sent.reset(new (std::nothrow) CLucByteString[n]);
    if (!m_kind || !m_sent) {
        m_kind.reset();
        return luc::kNoMemory;
    }
    const char* first = m_columns->at(0)->get_oid()->text();
    const std::size_t entry = parent_length(first);
    for (std::size_t i = 0; i < n; ++i) {
        const char* column = m_columns->at(i)->get_oid()->text();
        m_kind[i] = same_table(column, first, entry) ? FIRST_TABLE : OTHER_TABLE;
        for (std::size_t t = 0; t < m_tables.count && m_kind[i] == OTHER_TABLE; ++t) {
            const char* shared = m_tables.shared[t];
            if (shared != nullptr && same_table(column, shared, std::strlen(shared))) m_kind[i] = SHARED_TABLE;
        }
    }
    return luc::kOk;
}

std::size_t CLucWalkStepper::active() const noexcept { return m_columns->count() - m_retired; }

bool CLucWalkStepper::first_table_left() const noexcept {
    for (std::size_t i = 0; i < m_columns->count(); ++i)
        if (m_kind[i] == FIRST_TABLE) return true;
    return false;
}

std::int32_t CLucWalkStepper::prepare(ILusPdu* request) noexcept {
    ILusVarBindList* bindings = request != nullptr ? request->get_varbind_list() : nullptr;
    if (bindings == nullptr || m_columns == nullptr || bindings->count() != m_columns->count())
        return luc::kInvalidArg;
    std::int32_t status = classify();
    // The names another table's columns ask from: an error reply need not
    // echo them, and the request may have to go again.
    for (std::size_t i = 0; i < m_columns->count() && status == luc::kOk; ++i) {
        if (m_kind[i] == OTHER_TABLE) status = m_sent[i].assign(bindings->at(i)->get_oid()->text());
    }
    // From the back, so that the positions still to drop do not move.
    for (std::size_t i = m_columns->count(); i-- > 0 && status == luc::kOk && m_retired != 0;) {
        if ((m_kind[i] & RETIRED) != 0) status = bindings->remove(i, nullptr);
    }
    return status;
}

// A reply holds the active columns only: the retired ones get their place
// back, as "no cell" of another table until lining up names them by the row.
std::int32_t CLucWalkStepper::restore_retired(ILusPdu* reply) noexcept {
    if (m_retired == 0) return luc::kOk;
    std::int32_t status = luc::kOk;
    luc::Owned<ILusVarBindList> full(lus_create_varbind_list(&status));
    if (!full) return status;
    ILusVarBindList* answered = reply->get_varbind_list();
    for (std::size_t i = 0; i < m_columns->count(); ++i) {
        if ((m_kind[i] & RETIRED) == 0) {
            luc::Owned<ILusVarBind> binding(answered->pop_front());
            if (!binding) return luc::kNotAvailable;
            status = full->push_back(binding.get());
            if (status != luc::kOk) return status;
            binding.release();
            continue;
        }
        luc::Owned<ILusOid> oid(lus_create_oid_text(m_columns->at(i)->get_oid()->text(), &status));
        if (!oid) return status;
        luc::Owned<ILusValue> empty(lus_create_value(ILusValue::SYNTAX_NULL, &status));
        if (!empty) return status;
        status = full->add(oid.release(), empty.release());
        if (status != luc::kOk) return status;
    }
    reply->set_varbind_list(full.release());
    return luc::kOk;
}

// noSuchName from an SNMPv1 agent: the column its error index names has
// reached the end of the agent's view. The request goes again without it:
// the row's columns ask from the last row, another table's from where they
// asked before.
ELucWalkStep CLucWalkStepper::retire_named(ILusPdu* reply, std::int32_t* status) noexcept {
    const std::int64_t named = reply->get_error_index();
    if (named < 1 || static_cast<std::uint64_t>(named) > active()) return ELucWalkStep::END;
    std::size_t retired = 0;
    for (std::int64_t position = 0; retired < m_columns->count(); ++retired) {
        if ((m_kind[retired] & RETIRED) == 0 && ++position == named) break;
    }
    luc::Owned<ILusVarBindList> request(lus_create_varbind_list(status));
    if (!request) return ELucWalkStep::END;
    CLucByteString name;
    for (std::size_t i = 0; i < m_columns->count(); ++i) {
        const char* column = m_columns->at(i)->get_oid()->text();
        if (m_kind[i] == OTHER_TABLE) {
            *status = name.assign(m_sent[i].c_str());
        } else {
            *status = name.assign(column);
            if (*status == luc::kOk && (m_kind[i] & RETIRED) == 0) *status = name.append(m_previous.c_str());
        }
        if (*status != luc::kOk) return ELucWalkStep::END;
        luc::Owned<ILusOid> oid(lus_create_oid_text(name.c_str(), status));
        if (!oid) return ELucWalkStep::END;
        luc::Owned<ILusValue> empty(lus_create_value(ILusValue::SYNTAX_NULL, status));
        if (!empty) return ELucWalkStep::END;
        *status = request->add(oid.release(), empty.release());
        if (*status != luc::kOk) return ELucWalkStep::END;
    }
    reply->set_varbind_list(request.release());
    reply->set_error_status(0);
    reply->set_error_index(0);
    m_kind[retired] |= RETIRED;
    ++m_retired;
    if (!first_table_left()) return ELucWalkStep::END;
    return ELucWalkStep::AGAIN;
}

ELucWalkStep CLucWalkStepper::step(ILusPdu* reply, std::size_t rows, std::int64_t elapsed_ms,
                                   std::int32_t* status) noexcept {
    *status = luc::kOk;
    if (reply == nullptr || m_columns == nullptr || m_columns->count() == 0) {
        *status = luc::kInvalidArg;
        return ELucWalkStep::END;
    }
    *status = classify();
    if (*status != luc::kOk) return ELucWalkStep::END;
    if (const std::int32_t error = reply->get_error_status(); error != 0) {
        if (error == kErrorNoSuchName) return retire_named(reply, status);
        *status = luc::kNotAvailable;
        return ELucWalkStep::END;
    }
    ILusVarBindList* bindings = reply->get_varbind_list();
    if (bindings == nullptr || bindings->count() != active()) {
        *status = luc::kNotAvailable;
        return ELucWalkStep::END;
    }
    *status = restore_retired(reply);
    if (*status != luc::kOk) return ELucWalkStep::END;
    bindings = reply->get_varbind_list();

    // The cells found while looking for the row, kept for lining up (of the
    // first kKeptCells columns; a further one is looked up again).
    constexpr std::size_t kKeptCells = 32;
    const char* cells[kKeptCells] = {};
    const char* row = nullptr;
    for (std::size_t i = 0; i < m_columns->count(); ++i) {
        if ((m_kind[i] & RETIRED) != 0) continue;
        const char* column = m_columns->at(i)->get_oid()->text();
        const char* index = cell_index(bindings->at(i), column);
        if (m_kind[i] == OTHER_TABLE) {
            if (index != nullptr) continue;
            // Left its column: no cell for this row and every later one.
            *status = set_null_cell(bindings->at(i), column);  // named by the column alone
            if (*status != luc::kOk) return ELucWalkStep::END;
            m_kind[i] |= RETIRED;
            ++m_retired;
            continue;
        }
        if (i < kKeptCells) cells[i] = index;
        if (m_kind[i] != FIRST_TABLE) continue;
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
        if ((m_kind[i] & (FIRST_TABLE | SHARED_TABLE)) == 0) continue;
        const char* column = m_columns->at(i)->get_oid()->text();
        const char* cell = nullptr;
        if ((m_kind[i] & RETIRED) == 0) cell = i < kKeptCells ? cells[i] : cell_index(bindings->at(i), column);
        if (cell != nullptr && std::strcmp(cell, index.c_str()) == 0) continue;
        *status = set_empty_cell(bindings->at(i), column, index.c_str());
        if (*status != luc::kOk) return ELucWalkStep::END;
    }
    // The buffers trade places: the next row's index is copied without allocating.
    std::swap(m_previous, m_index);
    return ELucWalkStep::ROW;
}
