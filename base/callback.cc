#include "base/callback.h"

namespace nbase {

// The flag is made up front rather than on the first WeakFlagRef(): the object may hand out
// callbacks from several threads, and reading an existing shared_ptr is safe where creating
// one lazily would race.
SupportWeakCallback::SupportWeakCallback() : flag_(std::make_shared<WeakFlag>()) {}

SupportWeakCallback::SupportWeakCallback(const SupportWeakCallback&)
    : flag_(std::make_shared<WeakFlag>()) {}

SupportWeakCallback& SupportWeakCallback::operator=(const SupportWeakCallback&) { return *this; }

// Releasing the only strong reference expires every callback bound to this object.
SupportWeakCallback::~SupportWeakCallback() = default;

std::weak_ptr<WeakFlag> SupportWeakCallback::WeakFlagRef() const { return flag_; }

}  // namespace nbase
