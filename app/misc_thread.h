#pragma once

#include "base/framework_thread.h"

// A worker thread with a default message loop that makes itself reachable in the thread registry
// under |identifier| for as long as its loop runs.
class MiscThread : public nbase::FrameworkThread {
 public:
  // A negative |identifier| keeps the thread out of the registry.
  MiscThread(int identifier, const char* name);
  ~MiscThread() override;

  int identifier() const { return identifier_; }

 protected:
  void Init() override;
  void Cleanup() override;

 private:
  int identifier_;
};
