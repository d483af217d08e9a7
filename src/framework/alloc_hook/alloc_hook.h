// Allocation-failure hook for the out-of-memory tests and the benchmarks.
//
// alloc_hook.cpp replaces the global operator new and delete (plain, array,
// nothrow, sized). It is an object of its own, linked only into the programs
// that name the zil_alloc_hook target; libzil.so never contains it.
//
//   NLucAllocHook::fail_nth(3);   // the 3rd allocation from now fails, once
//   rc = ZilGetNumberOfTonerInfo(handle, &n);
//   NLucAllocHook::disarm();
//
// A failing plain new throws std::bad_alloc, a failing nothrow new returns
// null, as they do when memory really runs out.
#pragma once

#include <cstdint>

namespace NLucAllocHook {

// The nth allocation from now (1 = the next) fails; the others succeed.
void fail_nth(std::uint64_t n);
// The nth allocation from now and every one after it fail, until disarm().
void fail_from(std::uint64_t n);
void disarm();

// Allocations made through operator new since the process started.
std::uint64_t allocations();
// Allocations the hook refused since the process started.
std::uint64_t failures();

// Bytes held by operator new allocations now (usable sizes), and the most
// held at once since the last reset_peak().
std::int64_t live_bytes();
std::int64_t peak_bytes();
void reset_peak();

// Called at every refused allocation: "break NLucAllocHook::refused" in gdb
// shows where a failure was injected.
void refused();

}  // namespace NLucAllocHook
