// Test seam of the socket library loader: tests replace the symbol resolver
// or the library names to act out a library that lacks an entry point, lacks
// the name functions, or cannot be loaded, and reset the loader between cases.
// Not for production callers: the loaded state is otherwise never replaced.
#pragma once

#include <cstdint>

namespace NLucSocketAPI::testing {

// Looks up `name` in `module`; writes an error number into *error when absent.
using Resolver = void* (*)(void* module, const char* name, int* error);

// nullptr restores the default resolver.
void set_resolver(Resolver resolver);
// nullptr names restore the defaults; an empty name loads nothing.
void set_library_names(const char* primary, const char* fallback);
// Frees the module and clears every pointer and the IPv6 flag.
void reset();
// Whether the module handle is set.
bool loaded();
// The default resolver, for test resolvers that delegate.
void* default_resolve(void* module, const char* name, int* error);

}  // namespace NLucSocketAPI::testing
