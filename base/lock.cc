#include "base/lock.h"

namespace nbase {
namespace {

// Spins before a waiter blocks; long enough to cover an append to a queue on another core.
constexpr DWORD kSpinCount = 2000;

}  // namespace

Lock::Lock() { InitializeCriticalSectionAndSpinCount(&section_, kSpinCount); }

Lock::~Lock() { DeleteCriticalSection(&section_); }

void Lock::Acquire() { EnterCriticalSection(&section_); }

void Lock::Release() { LeaveCriticalSection(&section_); }

}  // namespace nbase
