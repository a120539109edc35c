#include "app/misc_thread.h"

#include "base/thread_registry.h"

MiscThread::MiscThread(int identifier, const char* name)
    : nbase::FrameworkThread(name), identifier_(identifier) {}

// Stops and joins here rather than in the base destructor, so that this class's Cleanup() is
// still the one that runs when the loop ends.
MiscThread::~MiscThread() { Stop(); }

// Runs on the worker itself before the started event is signalled, so the identifier is
// reachable as soon as Start() returns to the starter.
void MiscThread::Init() {
  if (identifier_ >= 0) nbase::ThreadRegistry::RegisterThread(identifier_);
}

void MiscThread::Cleanup() {
  if (identifier_ >= 0) nbase::ThreadRegistry::UnregisterThread();
}
