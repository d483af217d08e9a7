// Stepping of a GetNext table walk, kept apart from the exchanges: which reply
// makes a row, how the cells of a row line up, and when the walk ends. The
// get-data component only sends the requests and stores the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/byte_string.h"

class ILusPdu;
class ILusVarBindList;

// An agent can make a walk go on for ever (an index that always grows); these
// bound every walk. The largest table read whole has kLucWalkMaxRows rows.
inline constexpr std::size_t kLucWalkMaxRows = 65536;
inline constexpr std::int64_t kLucWalkMaxMilliseconds = 600 * 1000;

struct LucWalkLimits {
    std::size_t max_rows = kLucWalkMaxRows;
    std::int64_t max_milliseconds = kLucWalkMaxMilliseconds;
};

// Other tables whose rows share the first column's row index (their entry
// OIDs, "1.3.6.1.4.1.253.8.59.16.1.1"); the texts are lent.
inline constexpr std::size_t kLucWalkMaxSharedTables = 4;
struct LucWalkTables {
    const char* shared[kLucWalkMaxSharedTables] = {};
    std::size_t count = 0;
};

enum class ELucWalkStep {
    ROW,    // the reply is the next row, lined up; it is also the next request
    END,    // the walk is over (status 0, or the failure that ended it)
    CUT,    // a row past the limits: the walk is abandoned
    AGAIN,  // a column was retired: send the request again without it
};

// The cells of a row: every walked column of the first column's table (the
// columns whose OID has the first column's parent) answers with the next
// cell it has. The row is the lowest index among those cells; a column whose
// cell lies further on gets an empty cell (NULL, named by column and row
// index) and asks again from this row, so its cell lands in its own row
// later. Columns of a table that shares the row index are lined up the same
// way but never make a row. Columns of other tables are taken as the agent
// answers them, until one leaves its column.
//
// A column with no cells left is retired: one of another table that left its
// column, or any column that an SNMPv1 agent names in a noSuchName (the end
// of its view). A retired column is no longer asked for; its place in every
// later row is "no cell": an empty cell of the row, or for another table's
// column a NULL named by the column alone. The walk ends when no column of
// the first table has a cell left.
class CLucWalkStepper {
public:
    // `columns` are the walked columns as requested, lent for the stepper's life.
    CLucWalkStepper(const ILusVarBindList* columns, const LucWalkLimits& limits,
                    const LucWalkTables& tables = {}) noexcept;

    // Makes the request to send from the last row (one binding per column):
    // drops the retired columns.
    std::int32_t prepare(ILusPdu* request) noexcept;

    // Judges the reply to the previous request. `rows` is the number of rows
    // kept so far, `elapsed_ms` the time since the walk began. On ROW the
    // reply's bindings have been lined up in place, one per column. *status
    // is 0 except on END after a failure (an error status other than
    // noSuchName, a reply whose bindings are not the columns asked for, no
    // memory) and on CUT (-7).
    ELucWalkStep step(ILusPdu* reply, std::size_t rows, std::int64_t elapsed_ms, std::int32_t* status) noexcept;

    // Index part (".1.4") of the last row, empty before the first.
    const char* last_index() const noexcept { return m_previous.c_str(); }

private:
    enum EKind : std::uint8_t { FIRST_TABLE = 1, SHARED_TABLE = 2, OTHER_TABLE = 4, RETIRED = 8 };

    std::int32_t classify() noexcept;
    std::size_t active() const noexcept;
    bool first_table_left() const noexcept;
    ELucWalkStep retire_named(ILusPdu* reply, std::int32_t* status) noexcept;
    std::int32_t restore_retired(ILusPdu* reply) noexcept;

    const ILusVarBindList* m_columns;
    LucWalkLimits m_limits;
    LucWalkTables m_tables;
    std::unique_ptr<std::uint8_t[]> m_kind;  // EKind bits per column, made on first use
    std::unique_ptr<CLucByteString[]> m_sent;  // what another table's columns last asked for
    std::size_t m_retired = 0;
    CLucByteString m_previous;
    CLucByteString m_index;  // the row being lined up; its buffer is reused
};
