// The query answers of the log outputs, real and null alike: every output
// answers as unknown and as output, a file output also as file output.
#pragma once

#include <cstdint>

#include "framework/log.h"
#include "framework/query.h"

inline std::int32_t luc_query_log_output(ILucLogOutput* output, LucIid iid, void** out) {
    return luc_query_table(iid, out, {{kIidLucUnknown, output}, {kIidLucLogOutput, output}});
}

inline std::int32_t luc_query_log_file_output(ILucLogFileOutput* output, LucIid iid, void** out) {
    ILucLogOutput* primary = output;
    return luc_query_table(iid, out,
                           {{kIidLucUnknown, primary}, {kIidLucLogOutput, primary}, {kIidLucLogFileOutput, output}});
}
