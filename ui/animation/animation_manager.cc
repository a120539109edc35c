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
                                          int total_ms, double speed_up_factor,
                                          AnimationPlayer::PlayCallback callback) {
  if (!on) {
    RemovePlayer(type);
    return nullptr;
  }
  AnimationPlayer* player = AddPlayer(type);
  player->SetStartValue(start);
  player->SetEndValue(end);
  player->SetTotalMillSeconds(total_ms);
  player->SetSpeedUpfactor(speed_up_factor);
  player->SetCallback(std::move(callback));
  return player;
}

AnimationPlayer* AnimationManager::SetFadeHot(bool on) {
  return Switch(kAnimationHot, on, 0, 255, kFadeMillSeconds, 0,
                [this](int value) { target_->SetHotAlpha(value); });
}

AnimationPlayer* AnimationManager::SetFadeAlpha(bool on) {
  AnimationPlayer* player = Switch(kAnimationAlpha, on, 0, 255, kFadeMillSeconds, 0,
                                   [this](int value) { target_->SetAlpha(value); });
  if (target_) target_->SetAlpha(on ? 0 : 255);
  return player;
}

// Sizes and slides take their distance from the target when they play.
AnimationPlayer* AnimationManager::SetFadeWidth(bool on) {
  return Switch(kAnimationWidth, on, 0, 0, -1, kSizeSpeedUpFactor,
                [this](int value) { target_->SetFixedWidth(value); });
}

AnimationPlayer* AnimationManager::SetFadeHeight(bool on) {
  return Switch(kAnimationHeight, on, 0, 0, -1, kSizeSpeedUpFactor,
                [this](int value) { target_->SetFixedHeight(value); });
}

AnimationPlayer* AnimationManager::SetFadeInOutX(bool on, bool from_right) {
  return Switch(from_right ? kAnimationInoutXFromRight : kAnimationInoutXFromLeft, on, 0, 0, -1,
                kSlideSpeedUpFactor, [this](int value) { target_->SetRenderOffsetX(value); });
}

AnimationPlayer* AnimationManager::SetFadeInOutY(bool on, bool from_bottom) {
  return Switch(from_bottom ? kAnimationInoutYFromBottom : kAnimationInoutYFromTop, on, 0, 0, -1,
                kSlideSpeedUpFactor, [this](int value) { target_->SetRenderOffsetY(value); });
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
