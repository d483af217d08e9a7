/*
 * Implements the static mutex by using its single pointer member as a Windows slim lock, taken in
 * exclusive mode.
 */
#include "framework/static_mutex.h"

#include <windows.h>

// The cast below depends on this: a larger lock would overwrite memory beyond the member.
static_assert(sizeof(SRWLOCK) == sizeof(void*), "an SRWLOCK is one pointer");

namespace {
PSRWLOCK srw(void** lock) { return reinterpret_cast<PSRWLOCK>(lock); }
}  // namespace

void CLucStaticMutex::lock() noexcept { AcquireSRWLockExclusive(srw(&m_lock)); }

bool CLucStaticMutex::try_lock() noexcept { return TryAcquireSRWLockExclusive(srw(&m_lock)) != 0; }

void CLucStaticMutex::unlock() noexcept { ReleaseSRWLockExclusive(srw(&m_lock)); }
