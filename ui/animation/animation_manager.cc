#include "ui/animation/animation_manager.h"

#include <algorithm>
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

AnimationPlayer* AnimationManager::SetFadeHot(bool on) {
  if (!on) {
    RemovePlayer(kAnimationHot);
    return nullptr;
  }
  AnimationPlayer* player = AddPlayer(kAnimationHot);
  player->SetStartValue(0);
  player->SetEndValue(255);
  player->SetTotalMillSeconds(kFadeMillSeconds);
  player->SetCallback([this](int value) { target_->SetHotAlpha(value); });
  return player;
}

AnimationPlayer* AnimationManager::SetFadeAlpha(bool on) {
  if (!on) {
    RemovePlayer(kAnimationAlpha);
    if (target_) target_->SetAlpha(255);
    return nullptr;
  }
  AnimationPlayer* player = AddPlayer(kAnimationAlpha);
  player->SetStartValue(0);
  player->SetEndValue(255);
  player->SetTotalMillSeconds(kFadeMillSeconds);
  player->SetCallback([this](int value) { target_->SetAlpha(value); });
  if (target_) target_->SetAlpha(0);
  return player;
}

AnimationPlayer* AnimationManager::SetFadeWidth(bool on) {
  if (!on) {
    RemovePlayer(kAnimationWidth);
    return nullptr;
  }
  AnimationPlayer* player = AddPlayer(kAnimationWidth);
  player->SetStartValue(0);
  player->SetSpeedUpfactor(kSizeSpeedUpFactor);
  player->SetCallback([this](int value) { target_->SetFixedWidth(value); });
  return player;
}

AnimationPlayer* AnimationManager::SetFadeHeight(bool on) {
  if (!on) {
    RemovePlayer(kAnimationHeight);
    return nullptr;
  }
  AnimationPlayer* player = AddPlayer(kAnimationHeight);
  player->SetStartValue(0);
  player->SetSpeedUpfactor(kSizeSpeedUpFactor);
  player->SetCallback([this](int value) { target_->SetFixedHeight(value); });
  return player;
}

AnimationPlayer* AnimationManager::SetFadeInOutX(bool on, bool from_right) {
  AnimationType type = from_right ? kAnimationInoutXFromRight : kAnimationInoutXFromLeft;
  if (!on) {
    RemovePlayer(type);
    return nullptr;
  }
  AnimationPlayer* player = AddPlayer(type);
  player->SetEndValue(0);
  player->SetSpeedUpfactor(kSlideSpeedUpFactor);
  player->SetCallback([this](int value) { target_->SetRenderOffsetX(value); });
  return player;
}

AnimationPlayer* AnimationManager::SetFadeInOutY(bool on, bool from_bottom) {
  AnimationType type = from_bottom ? kAnimationInoutYFromBottom : kAnimationInoutYFromTop;
  if (!on) {
    RemovePlayer(type);
    return nullptr;
  }
  AnimationPlayer* player = AddPlayer(type);
  player->SetEndValue(0);
  player->SetSpeedUpfactor(kSlideSpeedUpFactor);
  player->SetCallback([this](int value) { target_->SetRenderOffsetY(value); });
  return player;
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
  for (auto& [type, player] : players_) {
    if (type == kAnimationHot) continue;
    UpdateSizeDependentValues(type, player.get());
    player->SetCompleteCallback(nullptr);
    player->SetReverse(false);
    player->Start();
  }
}

void AnimationManager::Disappear() {
  std::vector<AnimationPlayer*> runs;
  for (auto& [type, player] : players_) {
    if (type == kAnimationHot) continue;
    UpdateSizeDependentValues(type, player.get());
    runs.push_back(player.get());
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
  for (AnimationPlayer* player : runs) {
    player->SetCompleteCallback(on_complete);
    player->SetReverse(true);
  }
  for (AnimationPlayer* player : runs) player->Start();
}

void AnimationManager::MouseEnter() {
  AnimationPlayer* player = GetAnimationPlayer(kAnimationHot);
  if (!player) return;
  player->SetCurrentValue(target_->GetHotAlpha());
  player->SetReverse(false);
  player->Start();
}

void AnimationManager::MouseLeave() {
  AnimationPlayer* player = GetAnimationPlayer(kAnimationHot);
  if (!player) return;
  player->SetCurrentValue(target_->GetHotAlpha());
  player->SetReverse(true);
  player->Start();
}

}  // namespace ui
