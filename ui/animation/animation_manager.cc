#include "ui/animation/animation_manager.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {

AnimationPlayer* AnimationManager::GetAnimationPlayer(AnimationType type) const {
  auto it = players_.find(type);
  return it != players_.end() ? it->second.get() : nullptr;
}

AnimationPlayer* AnimationManager::AddPlayer(AnimationType type) {
  std::unique_ptr<AnimationPlayer>& slot = players_[type];
  if (!slot) {
    slot = std::make_unique<AnimationPlayer>();
    slot->SetSpeedUpRatio(kSpeedUpRatio);
    slot->SetSpeedDownRatio(kSpeedDownRatio);
  }
  return slot.get();
}

AnimationPlayer* AnimationManager::Switch(AnimationType type, bool on, int start, int end,
                                          int total_ms, double speed_up_factor) {
  if (!on) {
    RemovePlayer(type);
    return nullptr;
  }
  AnimationPlayer* player = AddPlayer(type);
  player->SetStartValue(start);
  player->SetEndValue(end);
  player->SetTotalMillSeconds(total_ms);
  player->SetSpeedUpfactor(speed_up_factor);
  player->SetCallback([this, type](int value) { Drive(type, value); });
  return player;
}

int AnimationManager::ReadValue(AnimationType type) const {
  switch (type) {
    case kAnimationAlpha:
      return target_->GetAlpha();
    case kAnimationHot:
      return target_->GetHotAlpha();
    case kAnimationWidth:
      return target_->GetFixedWidth();
    case kAnimationHeight:
      return target_->GetFixedHeight();
    case kAnimationInoutXFromLeft:
    case kAnimationInoutXFromRight:
      return target_->GetRenderOffsetX();
    case kAnimationInoutYFromTop:
    case kAnimationInoutYFromBottom:
      return target_->GetRenderOffsetY();
    default:
      return 0;
  }
}

void AnimationManager::Drive(AnimationType type, int value) {
  switch (type) {
    case kAnimationAlpha:
      target_->SetAlpha(value);
      break;
    case kAnimationHot:
      target_->SetHotAlpha(value);
      break;
    case kAnimationWidth:
      target_->SetFixedWidth(value);
      break;
    case kAnimationHeight:
      target_->SetFixedHeight(value);
      break;
    case kAnimationInoutXFromLeft:
    case kAnimationInoutXFromRight:
      target_->SetRenderOffsetX(value);
      break;
    case kAnimationInoutYFromTop:
    case kAnimationInoutYFromBottom:
      target_->SetRenderOffsetY(value);
      break;
    default:
      break;
  }
}

// The player's own position is where its last run stopped; the target may have moved since
// (hidden and shown, a kind switched on again, a size or offset set directly). A value outside
// the run's range (a size sentinel such as auto) starts the run at its origin.
void AnimationManager::StartFromTarget(AnimationType type, AnimationPlayer* player,
                                       bool reverse) {
  player->SetCurrentValue(ReadValue(type));
  player->SetReverse(reverse);
  player->Start();
}

AnimationPlayer* AnimationManager::SetFadeHot(bool on) {
  return Switch(kAnimationHot, on, 0, 255, kFadeMillSeconds, 0);
}

AnimationPlayer* AnimationManager::SetFadeAlpha(bool on) {
  AnimationPlayer* player = Switch(kAnimationAlpha, on, 0, 255, kFadeMillSeconds, 0);
  if (target_) target_->SetAlpha(on ? 0 : 255);
  return player;
}

// Sizes and slides take their distance from the target when they play.
AnimationPlayer* AnimationManager::SetFadeWidth(bool on) {
  return Switch(kAnimationWidth, on, 0, 0, -1, kSizeSpeedUpFactor);
}

AnimationPlayer* AnimationManager::SetFadeHeight(bool on) {
  return Switch(kAnimationHeight, on, 0, 0, -1, kSizeSpeedUpFactor);
}

AnimationPlayer* AnimationManager::SetFadeInOutX(bool on, bool from_right) {
  return Switch(from_right ? kAnimationInoutXFromRight : kAnimationInoutXFromLeft, on, 0, 0, -1,
                kSlideSpeedUpFactor);
}

AnimationPlayer* AnimationManager::SetFadeInOutY(bool on, bool from_bottom) {
  return Switch(from_bottom ? kAnimationInoutYFromBottom : kAnimationInoutYFromTop, on, 0, 0, -1,
                kSlideSpeedUpFactor);
}

int AnimationManager::SlideDistance(bool horizontal) {
  SIZE estimate = target_->EstimateSize();
  int distance = horizontal ? estimate.cx : estimate.cy;
  return distance < 1 ? kDefaultSlideDistance : distance;
}

void AnimationManager::UpdateSizeDependentValues(AnimationType type, AnimationPlayer* player) {
  switch (type) {
    case kAnimationWidth:
      player->SetEndValue(std::min<int>(target_->EstimateSize().cx, kMaxEstimate));
      break;
    case kAnimationHeight:
      player->SetEndValue(std::min<int>(target_->EstimateSize().cy, kMaxEstimate));
      break;
    // A positive offset draws the content that far to the left (or up), so a slide from the
    // left starts at +width and one from the right at -width.
    case kAnimationInoutXFromLeft:
      player->SetStartValue(SlideDistance(true));
      break;
    case kAnimationInoutXFromRight:
      player->SetStartValue(-SlideDistance(true));
      break;
    case kAnimationInoutYFromTop:
      player->SetStartValue(SlideDistance(false));
      break;
    case kAnimationInoutYFromBottom:
      player->SetStartValue(-SlideDistance(false));
      break;
    default:
      break;
  }
}

void AnimationManager::Appear() {
  disappear_flag_.reset();
  // Values a hidden target kept (a finished fade-in, then a plain hide) say nothing about how
  // it should appear: it comes in from each kind's origin, set before it shows.
  bool hidden = !target_->IsVisible();
  for (auto& [type, player] : players_) {
    if (type == kAnimationHot) continue;
    UpdateSizeDependentValues(type, player.get());
    player->SetCompleteCallback(nullptr);
    if (hidden) Drive(type, player->GetStartValue());
  }
  if (hidden) target_->SetVisible(true);
  for (auto& [type, player] : players_) {
    if (type != kAnimationHot) StartFromTarget(type, player.get(), false);
  }
}

void AnimationManager::Disappear() {
  std::vector<std::pair<AnimationType, AnimationPlayer*>> runs;
  for (auto& [type, player] : players_) {
    if (type == kAnimationHot) continue;
    UpdateSizeDependentValues(type, player.get());
    runs.emplace_back(type, player.get());
  }
  if (runs.empty()) {
    target_->SetVisible(false);
    return;
  }
  // Count the runs down before starting any: a run with nothing to move completes inside
  // Start().
  disappear_flag_ = std::make_unique<nbase::WeakCallbackFlag>();
  auto pending = std::make_shared<size_t>(runs.size());
  auto on_complete = disappear_flag_->BindWeak([this, pending] {
    if (--*pending == 0) target_->SetVisible(false);
  });
  for (auto& [type, player] : runs) player->SetCompleteCallback(on_complete);
  for (auto& [type, player] : runs) StartFromTarget(type, player, true);
}

void AnimationManager::MouseEnter() {
  AnimationPlayer* player = GetAnimationPlayer(kAnimationHot);
  if (player) StartFromTarget(kAnimationHot, player, false);
}

void AnimationManager::MouseLeave() {
  AnimationPlayer* player = GetAnimationPlayer(kAnimationHot);
  if (player) StartFromTarget(kAnimationHot, player, true);
}

}  // namespace ui
