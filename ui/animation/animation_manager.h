#pragma once

#include <windows.h>

#include <map>
#include <memory>

#include "ui/animation/animation_player.h"

namespace ui {

enum AnimationType {
  kAnimationNone = 0,
  kAnimationAlpha,
  kAnimationHeight,
  kAnimationWidth,
  kAnimationHot,
  kAnimationInoutXFromLeft,
  kAnimationInoutXFromRight,
  kAnimationInoutYFromTop,
  kAnimationInoutYFromBottom,
};

// What the fade animations of a control read and drive. A control implements it for its own
// AnimationManager. Each run starts from the value the getter of its kind returns, so every
// setter must be reflected by its getter.
class AnimationTarget {
 public:
  virtual ~AnimationTarget() = default;
  // Whole-control opacity, 0-255.
  virtual int GetAlpha() const = 0;
  virtual void SetAlpha(int alpha) = 0;
  // Progress of the hot look, 0-255.
  virtual int GetHotAlpha() const = 0;
  virtual void SetHotAlpha(int alpha) = 0;
  virtual int GetFixedWidth() const = 0;
  virtual void SetFixedWidth(int width) = 0;
  virtual int GetFixedHeight() const = 0;
  virtual void SetFixedHeight(int height) = 0;
  // The paint offset of the content.
  virtual int GetRenderOffsetX() const = 0;
  virtual void SetRenderOffsetX(int offset) = 0;
  virtual int GetRenderOffsetY() const = 0;
  virtual void SetRenderOffsetY(int offset) = 0;
  // The size the control would take from its content.
  virtual SIZE EstimateSize() = 0;
  // The control's own visibility. Appear shows a hidden control; Disappear hides it at the end.
  virtual bool IsVisible() const = 0;
  virtual void SetVisible(bool visible) = 0;
};

// The fade animations of one control, at most one player per kind. The target must outlive
// the manager (a control owns its manager).
class AnimationManager {
 public:
  static constexpr int kFadeMillSeconds = 250;
  static constexpr double kSpeedUpRatio = 0.3;
  static constexpr double kSpeedDownRatio = 0.7;
  static constexpr double kSizeSpeedUpFactor = 0.00084;
  static constexpr double kSlideSpeedUpFactor = 0.006;
  static constexpr int kMaxEstimate = 999999;
  static constexpr int kDefaultSlideDistance = 100;

  AnimationManager() = default;
  AnimationManager(const AnimationManager&) = delete;
  AnimationManager& operator=(const AnimationManager&) = delete;

  void Init(AnimationTarget* target) { target_ = target; }

  AnimationPlayer* GetAnimationPlayer(AnimationType type) const;

  // Each switch returns the kind's player when on (the existing one if it was on already),
  // null when off; switching off removes the player and so stops it.
  AnimationPlayer* SetFadeHot(bool on);
  // On sets the target's alpha to 0 until the fade plays; off restores 255.
  AnimationPlayer* SetFadeAlpha(bool on);
  AnimationPlayer* SetFadeWidth(bool on);
  AnimationPlayer* SetFadeHeight(bool on);
  AnimationPlayer* SetFadeInOutX(bool on, bool from_right);
  AnimationPlayer* SetFadeInOutY(bool on, bool from_bottom);

  // Every run starts from the value the target has now for its kind.
  // Shows a hidden target, each kind set to its origin first, and plays every switched-on kind
  // but the hot fade forward.
  void Appear();
  // Plays them backward and hides the target when the last one has finished.
  void Disappear();
  // The hot fade forward, or backward.
  void MouseEnter();
  void MouseLeave();

  void Clear() { players_.clear(); }

 private:
  AnimationPlayer* AddPlayer(AnimationType type);
  // Removes the kind's player, or adds it (keeping a running one) and sets it up.
  AnimationPlayer* Switch(AnimationType type, bool on, int start, int end, int total_ms,
                          double speed_up_factor);
  void RemovePlayer(AnimationType type) { players_.erase(type); }
  // What the kind drives: the target's value now, and setting it.
  int ReadValue(AnimationType type) const;
  void Drive(AnimationType type, int value);
  // Starts the kind's run in the given direction from the target's value now.
  void StartFromTarget(AnimationType type, AnimationPlayer* player, bool reverse);
  // Sets the values that depend on the target's size at the time of playing.
  void UpdateSizeDependentValues(AnimationType type, AnimationPlayer* player);
  int SlideDistance(bool horizontal);

  AnimationTarget* target_ = nullptr;
  std::map<AnimationType, std::unique_ptr<AnimationPlayer>> players_;
  // Bound by the completion callbacks of a disappear run; a new run drops the old callbacks.
  std::unique_ptr<nbase::WeakCallbackFlag> disappear_flag_;
};

}  // namespace ui
