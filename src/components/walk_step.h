// Stepping of a GetNext table walk, kept apart from the exchanges: which reply
// makes a row, how the cells of a row line up, and when the walk ends. The
// get-data component only sends the requests and stores the rows.
#pragma once

#include <cstddef>
#include <cstdint>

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

enum class ELucWalkStep {
    ROW,  // the reply is the next row, lined up; it is also the next request
    END,  // the walk is over (status 0, or the failure that ended it)
    CUT,  // a row past the limits: the walk is abandoned
};

// The cells of a row: every walked column of the first column's table (the
// columns whose OID has the first column's parent) answers with the next
// cell it has. The row is the lowest index among those cells; a column whose
// cell lies further on gets an empty cell (NULL, named by column and row
// index) and asks again from this row, so its cell lands in its own row
// later. Columns of other tables are left as the agent answered them.
class CLucWalkStepper {
public:
    // `columns` are the walked columns as requested, lent for the stepper's life.
    CLucWalkStepper(const ILusVarBindList* columns, const LucWalkLimits& limits) noexcept
        : m_columns(columns), m_limits(limits) {}

    // Judges the reply to the previous request. `rows` is the number of rows
    // kept so far, `elapsed_ms` the time since the walk began. On ROW the
    // reply's bindings have been lined up in place. *status is 0 except on
    // END after a failure (an error status other than noSuchName, a reply
    // whose bindings are not the columns asked for, no memory) and on CUT (-7).
    ELucWalkStep step(ILusPdu* reply, std::size_t rows, std::int64_t elapsed_ms, std::int32_t* status) noexcept;

    // Index part (".1.4") of the last row, empty before the first.
    const char* last_index() const noexcept { return m_previous.c_str(); }

private:
    const ILusVarBindList* m_columns;
    LucWalkLimits m_limits;
    CLucByteString m_previous;
    CLucByteString m_index;  // the row being lined up; its buffer is reused
};
