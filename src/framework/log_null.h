// Null log objects: answered instead of a null pointer so logging calls never
// need a check. They live for the whole process and ignore release().
#pragma once

#include "framework/log.h"

// Name "null_session": accepts every session and group operation with 0 and
// writes nothing; it is also a group that ignores attach and detach.
ILucLogSession* luc_null_log_session() noexcept;
ILucLogGroup* luc_null_log_group() noexcept;
// Type and instance name "null_standard".
ILucLogOutput* luc_null_standard_output() noexcept;
// Type and instance name "null_file".
ILucLogFileOutput* luc_null_file_output() noexcept;
