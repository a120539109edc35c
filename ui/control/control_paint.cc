// How a control paints itself: the off-screen paths for translucency and caching, the paint
// steps in order, and image loading and drawing.

#include <shlwapi.h>

#include <cmath>

#include "ui/control/control.h"
#include "ui/core/global_manager.h"
#include "ui/core/window.h"
#include "ui/render/render_context.h"
#include "ui/render/render_factory.h"

namespace ui {

namespace {

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

}  // namespace

void Control::AlphaPaint(IRenderContext* context, const RECT& dirty) {
  RECT overlap;
  if (alpha_ == 0 || !::IntersectRect(&overlap, &rect_, &dirty)) return;
  bool translucent = alpha_ < 255;
  if ((translucent || use_cache_) && PaintOffscreen(translucent)) {
    context->AlphaBlend(overlap.left, overlap.top, Width(overlap), Height(overlap),
                        render_context_->GetDC(), overlap.left - rect_.left,
                        overlap.top - rect_.top, Width(overlap), Height(overlap),
                        static_cast<BYTE>(alpha_));
    // A cache keeps only the control's own look: children change on their own.
    if (!translucent) PaintClipped(context, dirty, false, true);
    return;
  }
  PaintClipped(context, dirty, true, true);
}

bool Control::PaintOffscreen(bool with_children) {
  int width = GetWidth();
  int height = GetHeight();
  if (width <= 0 || height <= 0) return false;
  if (!render_context_) {
    IRenderFactory* factory = GlobalManager::GetRenderFactory();
    if (!factory) return false;
    render_context_ = factory->CreateRenderContext();
    if (!render_context_) return false;
  }
  bool resized = render_context_->GetWidth() != width || render_context_->GetHeight() != height;
  if (resized && !render_context_->Resize(width, height)) return false;
  // A translucent control paints afresh each time: its children are part of the surface.
  if (!resized && !cache_dirty_ && !with_children) return true;
  // Fully transparent to start with, so only what the control paints is blended.
  render_context_->ClearAlpha(RECT{0, 0, width, height}, 0);
  render_context_->Save();
  // The control's own coordinates land on the surface's origin.
  render_context_->SetWindowOrg(POINT{rect_.left, rect_.top});
  PaintClipped(render_context_.get(), rect_, true, with_children);
  render_context_->Restore();
  cache_dirty_ = false;
  return true;
}

void Control::PaintClipped(IRenderContext* context, const RECT& dirty, bool paint_self,
                           bool paint_children) {
  context->Save();
  if (clip_) {
    if (border_round_.cx > 0 || border_round_.cy > 0) {
      context->SetRoundClip(rect_, border_round_.cx, border_round_.cy);
    } else {
      context->SetClip(rect_);
    }
  }
  context->OffsetWindowOrg(render_offset_);
  if (paint_self) Paint(context, dirty);
  if (paint_children) PaintChild(context, dirty);
  context->Restore();
}

void Control::Paint(IRenderContext* context, const RECT& dirty) {
  if (!::IntersectRect(&paint_rect_, &dirty, &rect_)) return;
  PaintBkColor(context);
  PaintBkImage(context);
  PaintStatusColor(context);
  PaintStatusImage(context);
  PaintText(context);
  PaintBorder(context);
}

void Control::PaintBkColor(IRenderContext* context) {
  if (bk_color_.empty()) return;
  DWORD color = GlobalManager::GetTextColor(bk_color_);
  if (color == 0) return;
  // A translucent colour must cover the whole control in one go: filling only the dirty part
  // would blend it twice where two repaints overlap.
  if ((color >> 24) == 0xFF) {
    context->DrawColor(paint_rect_, color);
  } else {
    context->DrawColor(rect_, color);
  }
}

void Control::PaintBkImage(IRenderContext* context) { DrawImage(context, bk_image_); }

bool Control::IsHotFadeOn() const {
  return animation_manager_.GetAnimationPlayer(kAnimationHot) != nullptr;
}

void Control::PaintStatusColor(IRenderContext* context) {
  bool normal_or_hot = state_ == kControlStateNormal || state_ == kControlStateHot;
  std::wstring hot_color = GetStateColor(kControlStateHot);
  if (IsHotFadeOn() && normal_or_hot && !hot_color.empty()) {
    // The hot colour fades in over the normal one as hot alpha grows.
    context->DrawColor(paint_rect_, GetStateColor(kControlStateNormal));
    if (hot_alpha_ > 0) context->DrawColor(paint_rect_, hot_color, static_cast<BYTE>(hot_alpha_));
    return;
  }
  ControlStateType state = state_;
  if (state == kControlStatePushed && GetStateColor(state).empty()) state = kControlStateHot;
  if (state == kControlStateHot && GetStateColor(state).empty()) state = kControlStateNormal;
  if (state == kControlStateDisabled && GetStateColor(state).empty()) state = kControlStateNormal;
  context->DrawColor(paint_rect_, GetStateColor(state));
}

void Control::PaintStatusImage(IRenderContext* context) {
  PaintStateImageSet(context, L"bk");
  PaintStateImageSet(context, L"fore");
}

void Control::PaintStateImageSet(IRenderContext* context, const std::wstring& set) {
  Image* normal = GetStateImageObject(set, kControlStateNormal);
  Image* hot = GetStateImageObject(set, kControlStateHot);
  if (IsHotFadeOn() && (state_ == kControlStateNormal || state_ == kControlStateHot)) {
    if (normal && hot && normal->attribute.file == hot->attribute.file &&
        ::EqualRect(&normal->attribute.source, &hot->attribute.source)) {
      // One picture in two opacities: draw it once at the blended opacity, not twice.
      double h = hot_alpha_ / 255.0;
      int fade = static_cast<int>(
          std::lround(hot->attribute.fade * h + normal->attribute.fade * (1 - h)));
      DrawImage(context, *normal, L"", fade);
      return;
    }
    if (normal) DrawImage(context, *normal);
    if (hot && hot_alpha_ > 0) DrawImage(context, *hot, L"", hot->attribute.fade * hot_alpha_ / 255);
    return;
  }
  Image* chosen = GetStateImageObject(set, state_);
  int fade = -1;
  // A pressed control without a picture of its own keeps looking hot, fully.
  if (!chosen && state_ == kControlStatePushed && hot) {
    chosen = hot;
    fade = 255;
  }
  if (!chosen && state_ != kControlStateNormal) chosen = normal;
  if (chosen) DrawImage(context, *chosen, L"", fade);
}

void Control::PaintBorder(IRenderContext* context) {
  if (border_color_.empty()) return;
  DWORD color = GlobalManager::GetTextColor(border_color_);
  if (color == 0) return;
  const RECT& r = rect_;
  const RECT& sides = border_sizes_;
  if (sides.left > 0 || sides.top > 0 || sides.right > 0 || sides.bottom > 0) {
    // Each line is centred on its side's band; a one-pixel line stops one short so that it
    // does not run into the next control.
    if (int s = sides.left; s > 0) {
      int x = r.left + s / 2;
      context->DrawLine(RECT{x, r.top, x, r.bottom - (s == 1)}, s, color);
    }
    if (int s = sides.top; s > 0) {
      int y = r.top + s / 2;
      context->DrawLine(RECT{r.left, y, r.right - (s == 1), y}, s, color);
    }
    if (int s = sides.right; s > 0) {
      int x = r.right - (s + 1) / 2;
      context->DrawLine(RECT{x, r.top, x, r.bottom - (s == 1)}, s, color);
    }
    if (int s = sides.bottom; s > 0) {
      int y = r.bottom - (s + 1) / 2;
      context->DrawLine(RECT{r.left, y, r.right - (s == 1), y}, s, color);
    }
    return;
  }
  if (int s = border_size_; s > 0) {
    // The pen is centred on the outline: inset by half its width, and an odd width puts its
    // extra pixel inside on the right and bottom.
    RECT outline = {r.left + s / 2, r.top + s / 2, r.right - s / 2 - s % 2,
                    r.bottom - s / 2 - s % 2};
    context->DrawRect(outline, s, color);
  }
}

// --- Images ---

bool Control::LoadImage(Image& image) {
  if (image.attribute.file.empty()) return false;
  std::wstring path = image.attribute.file;
  if (::PathIsRelativeW(path.c_str())) {
    path = GlobalManager::GetResourcePath() + (window_ ? window_->GetResourcePath() : L"") + path;
  }
  std::wstring key = GlobalManager::IsUseArchive() ? GlobalManager::CanonicalizeArchivePath(path)
                                                   : GlobalManager::NormalizeDiskPath(path);
  if (image.info && image.info->path == key) return true;
  image.ClearCache();
  image.info = GlobalManager::GetImage(path);
  if (!image.info) {
    // Not tried again on every paint: the image is forgotten until it is set anew.
    image.attribute.Reset();
    return false;
  }
  return true;
}

bool Control::DrawImage(IRenderContext* context, Image& image, const std::wstring& modifier,
                        int fade) {
  if (image.attribute.file.empty() || !LoadImage(image)) return false;
  ImageAttribute attribute = image.attribute;
  if (!modifier.empty()) attribute.Modify(modifier);
  RECT dest = rect_;
  if (attribute.HasDest()) {
    dest = attribute.dest;
    ::OffsetRect(&dest, rect_.left, rect_.top);
  }
  const ImageInfo& info = *image.info;
  RECT source = {0, 0, info.width, info.height};
  if (attribute.HasSource()) source = attribute.source;
  if (&image == &bk_image_ && info.IsAnimated() && !image.playing) {
    // The frame timer repaints with the first frame.
    StartGifPlay();
    return false;
  }
  size_t frame = image.current_frame < info.frames.size() ? image.current_frame : 0;
  if (fade == -1) fade = attribute.fade;
  context->DrawImage(paint_rect_, info.frames[frame], info.has_alpha, dest, source,
                     attribute.corner, static_cast<BYTE>(fade), attribute.xtiled,
                     attribute.ytiled);
  return true;
}

void Control::StartGifPlay() {
  if (bk_image_.playing || !LoadImage(bk_image_) || !bk_image_.info->IsAnimated()) return;
  auto on_frame = gif_timer_flag_->BindWeak([this](size_t frame) {
    bk_image_.current_frame = frame;
    bk_image_.completed_plays = bk_image_.frame_timer.GetCompletedPlays();
    Invalidate();
  });
  // Marked as playing even when the timer refuses (all plays done): it then stays on the frame
  // it reached instead of being restarted by every paint.
  bk_image_.playing = true;
  bk_image_.frame_timer.Start(bk_image_.info->frames.size(), bk_image_.info->frame_delays_ms,
                              bk_image_.attribute.play_count, on_frame);
  Invalidate();
}

void Control::StopGifPlay() {
  bk_image_.frame_timer.Stop();
  bk_image_.playing = false;
}

void Control::ClearImageCache() {
  bk_image_.ClearCache();
  for (auto& [set, images] : state_images_) {
    for (auto& [state, image] : images) {
      if (image) image->ClearCache();
    }
  }
}

}  // namespace ui
