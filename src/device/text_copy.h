// Bounded copy of device texts into fixed fields: longer texts are cut so that
// the field always ends with a NUL.
#pragma once

#include <cstddef>

// Copies `source` up to its NUL into `dest` (capacity `size` bytes, > 0).
// A null source gives an empty text.
void zil_copy_text(char* dest, std::size_t size, const char* source);

template <std::size_t N>
inline void zil_copy_text(char (&dest)[N], const char* source) {
    zil_copy_text(dest, N, source);
}
