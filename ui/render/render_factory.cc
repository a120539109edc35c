/*
 * Each creator builds a new GDI+ object with make_unique and hands it straight back, so the caller
 * owns it alone. Nothing is cached or shared between calls.
 */
#include "ui/render/render_factory.h"

namespace ui {

// The returned context is an off-screen memory surface. GetWidth and GetHeight report 0 until it
// holds a bitmap, which Resize sets up.
std::unique_ptr<IRenderContext> RenderFactory_GdiPlus::CreateRenderContext() {
  return std::make_unique<RenderContext_GdiPlus>();
}

std::unique_ptr<IPen> RenderFactory_GdiPlus::CreatePen(DWORD argb, int width) {
  return std::make_unique<Pen_GdiPlus>(argb, width);
}

std::unique_ptr<IBrush> RenderFactory_GdiPlus::CreateBrush(DWORD argb) {
  return std::make_unique<Brush_Gdiplus>(argb);
}

std::unique_ptr<IBrush> RenderFactory_GdiPlus::CreateBrush(HBITMAP bitmap) {
  return std::make_unique<Brush_Gdiplus>(bitmap);
}

std::unique_ptr<IPath> RenderFactory_GdiPlus::CreatePath() {
  return std::make_unique<Path_Gdiplus>();
}

std::unique_ptr<IMatrix> RenderFactory_GdiPlus::CreateMatrix() {
  return std::make_unique<Matrix_Gdiplus>();
}

std::unique_ptr<IBitmap> RenderFactory_GdiPlus::CreateBitmap() {
  return std::make_unique<GdiBitmap>();
}

}  // namespace ui
