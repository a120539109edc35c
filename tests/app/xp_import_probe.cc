// A program that deliberately imports what Windows XP lacks, so the import check can be shown
// to catch it: a kernel32 function of Vista and a DLL that XP does not have.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <windows.h>
#include <bcrypt.h>

int main() {
  unsigned char noise[4];
  BCryptGenRandom(nullptr, noise, sizeof(noise), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  return static_cast<int>(GetTickCount64() & 1) + noise[0];
}
