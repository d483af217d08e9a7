// Size-limited log file output (type "file") with one ".bak" generation, and
// its factory.
#pragma once

#include "framework/log.h"

inline constexpr std::uint64_t kLucLogFileDefaultMaxSize = 4194304;  // 4 MiB

// The "file" factory: create(null name) or no memory answers the null file
// output. With parameters, the key "ExtentionName" gives the path; a missing
// key or a failing path answers the null file output. A static object.
ILucLogOutputFactory* luc_file_output_factory() noexcept;

// A file output owned by the caller (ended with release()); the factory's
// creation without parameters. Null when memory ran out.
ILucLogFileOutput* luc_create_log_file_output(const char* instance_name, std::int32_t* status) noexcept;
