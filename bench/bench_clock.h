#pragma once

#include <windows.h>

#include <functional>

namespace bench {

// Seconds on the high-resolution counter; only differences are meaningful.
inline double NowSeconds() {
  static const LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Calls |work| again and again for at least |seconds|; returns the calls per second.
inline double CallsPerSecond(double seconds, const std::function<void()>& work) {
  int calls = 0;
  double start = NowSeconds(), elapsed = 0;
  do {
    work();
    ++calls;
    elapsed = NowSeconds() - start;
  } while (elapsed < seconds);
  return calls / elapsed;
}

}  // namespace bench
