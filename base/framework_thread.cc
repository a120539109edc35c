#include "base/framework_thread.h"

#include <utility>

#include "base/message_loop_proxy.h"
#include "base/thread_record.h"
#include "base/thread_registry.h"

namespace nbase {

FrameworkThread::FrameworkThread(const char* name)
    : started_event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)), name_(name ? name : "") {}

FrameworkThread::~FrameworkThread() {
  Stop();
  loop_factory_.reset();
  if (started_event_) CloseHandle(started_event_);
}

bool FrameworkThread::Start() { return StartInternal(MessageLoop::kTypeDefault, nullptr); }

bool FrameworkThread::StartWithLoop(MessageLoop::Type type) {
  if (type == MessageLoop::kTypeCustom) return false;  // needs a factory
  return StartInternal(type, nullptr);
}

bool FrameworkThread::StartWithLoopFactory(std::shared_ptr<MessageLoopFactory> factory) {
  if (!factory) return false;
  return StartInternal(MessageLoop::kTypeCustom, std::move(factory));
}

// Waiting for the started event makes Start() return only after Init() has run on the new
// thread: a thread that registers itself in Init() is reachable as soon as Start() returns. A
// thread that could not make its loop (a factory that returned none) ends at once; that start
// failed, and the object stays not running.
bool FrameworkThread::StartInternal(int loop_type, std::shared_ptr<MessageLoopFactory> factory) {
  if (message_loop() || running_) return false;
  loop_type_ = loop_type;
  loop_factory_ = std::move(factory);
  dispatcher_ = nullptr;
  loop_proxy_.reset();
  if (!Create()) return false;
  WaitForSingleObject(started_event_, INFINITE);
  if (!loop_proxy_) {
    Join();
    return false;
  }
  running_ = true;
  return true;
}

void FrameworkThread::RunOnCurrentThread(int loop_type) {
  RunOnCurrentThreadWithDispatcher(loop_type, nullptr);
}

void FrameworkThread::RunOnCurrentThreadWithDispatcher(int loop_type,
                                                       MessageDispatcher* dispatcher) {
  loop_type_ = loop_type;
  dispatcher_ = dispatcher;
  running_ = true;
  Run();
  running_ = false;
}

std::unique_ptr<MessageLoop> FrameworkThread::CreateLoop() {
  switch (loop_type_) {
    case MessageLoop::kTypeCustom:
      return loop_factory_ ? loop_factory_->CreateMessageLoop() : nullptr;
    case MessageLoop::kTypeIO:
      return std::make_unique<IOMessageLoop>();
    case MessageLoop::kTypeUI:
      return std::make_unique<UIMessageLoop>();
    default:
      return std::make_unique<MessageLoop>();
  }
}

// The thread body. Registrations the thread still holds when its loop has ended are removed
// before the loop goes, so that no lookup can reach a loop that is being destroyed or a thread
// object that no longer exists.
void FrameworkThread::Run() {
  std::unique_ptr<ThreadRecord> own_record;
  if (!GetCurrentThreadRecord()) {
    own_record = std::make_unique<ThreadRecord>();
    own_record->owner = this;
    SetCurrentThreadRecord(own_record.get());
  }
  set_thread_id(GetCurrentThreadId());

  std::unique_ptr<MessageLoop> loop = CreateLoop();
  if (loop) {
    loop_proxy_ = loop->message_loop_proxy();
    message_loop_.store(loop.get());
    Init();
  } else {
    OutputDebugStringA("nbase: the loop factory made no loop\n");
  }
  SetEvent(started_event_);

  if (loop) {
    loop->RunWithDispatcher(dispatcher_);
    Cleanup();
    ThreadRegistry::ForgetThread(this);
    message_loop_.store(nullptr);
    loop.reset();
  }
  if (loop_type_ == MessageLoop::kTypeCustom) loop_factory_.reset();
  set_thread_id(0);

  if (own_record) {
    SetCurrentThreadRecord(nullptr);
    own_record.reset();
  }
}

// The quit request is a top-level task, so it waits for any nested run to unwind, and it runs
// after everything posted before it. It goes through the proxy taken at start: if the loop has
// already ended on its own, the post just fails.
void FrameworkThread::Stop() {
  if (running_) {
    if (!stopping_ && loop_proxy_) {
      stopping_ = true;
      loop_proxy_->PostTopLevelTask(BindWeak([] {
        if (MessageLoop* loop = MessageLoop::current()) loop->Quit();
      }));
    }
    Join();
    running_ = false;
    stopping_ = false;
  }
  loop_proxy_.reset();
}

}  // namespace nbase
