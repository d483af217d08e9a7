// Standard output log output (type "stdout") and its factory.
#pragma once

#include "framework/log.h"

// The "stdout" factory: create(null name) answers the null standard output;
// parameters are ignored. A static object, never freed.
ILucLogOutputFactory* luc_stdout_output_factory() noexcept;
