/*
 * Declares an abstract factory for render contexts, pens, brushes, paths, matrices and bitmaps,
 * plus its GDI+ implementation. Drawing code can hold an IRenderFactory and get matching objects
 * without naming concrete classes. Every product comes back in a unique_ptr owned by the caller.
 */
#pragma once

#include <windows.h>

#include <memory>

#include "ui/render/bitmap.h"
#include "ui/render/brush.h"
#include "ui/render/matrix.h"
#include "ui/render/path.h"
#include "ui/render/pen.h"
#include "ui/render/render_context.h"

namespace ui {

// Makes render contexts and the drawing objects that go with them.
class IRenderFactory {
 public:
  // A virtual destructor lets a unique_ptr to the interface delete the GDI+ factory correctly.
  virtual ~IRenderFactory() = default;
  virtual std::unique_ptr<IRenderContext> CreateRenderContext() = 0;
  // Default arguments bind to the static type, so both declarations must keep width 1 to agree.
  virtual std::unique_ptr<IPen> CreatePen(DWORD argb, int width = 1) = 0;
  virtual std::unique_ptr<IBrush> CreateBrush(DWORD argb) = 0;
  // Overload taking a bitmap handle rather than an ARGB colour.
  virtual std::unique_ptr<IBrush> CreateBrush(HBITMAP bitmap) = 0;
  virtual std::unique_ptr<IPath> CreatePath() = 0;
  virtual std::unique_ptr<IMatrix> CreateMatrix() = 0;
  virtual std::unique_ptr<IBitmap> CreateBitmap() = 0;
};

class RenderFactory_GdiPlus : public IRenderFactory {
 public:
  std::unique_ptr<IRenderContext> CreateRenderContext() override;
  std::unique_ptr<IPen> CreatePen(DWORD argb, int width = 1) override;
  std::unique_ptr<IBrush> CreateBrush(DWORD argb) override;
  std::unique_ptr<IBrush> CreateBrush(HBITMAP bitmap) override;
  std::unique_ptr<IPath> CreatePath() override;
  std::unique_ptr<IMatrix> CreateMatrix() override;
  std::unique_ptr<IBitmap> CreateBitmap() override;
};

}  // namespace ui
