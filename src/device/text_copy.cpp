/*
 * Cuts a text to its field and terminates it.
 */
#include "device/text_copy.h"

#include <cstring>

void zil_copy_text(char* dest, std::size_t size, const char* source) {
    if (dest == nullptr || size == 0) return;
    std::size_t n = 0;
    if (source != nullptr) {
        // Searches size - 1 bytes at most: "abcdef" with size 4 becomes "abc".
        const void* end = std::memchr(source, '\0', size - 1);
        n = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - source) : size - 1;
        std::memcpy(dest, source, n);
    }
    dest[n] = '\0';
}
