// Test seam of the IP helper loader: a replaceable resolver, library name, and
// a reset. Tests may also assign the entry point pointers directly to fakes.
#pragma once

namespace NLucIpHelpAPI::testing {

using Resolver = void* (*)(void* module, const char* name, int* error);

void set_resolver(Resolver resolver);     // nullptr: the default
void set_library_name(const char* name);  // nullptr: the default; "" loads nothing
void reset();                             // frees the module, clears the pointers
bool loaded();

}  // namespace NLucIpHelpAPI::testing
