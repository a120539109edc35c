/*
 * Declares a line-style interface and its GDI+ implementation, which owns one Gdiplus::Pen built
 * from an ARGB colour and an integer width. The render context and the path bounds code downcast
 * an IPen to reach that pen through GetPen.
 */
#pragma once

#include <windows.h>

#include <memory>

namespace Gdiplus {
class Pen;
}

namespace ui {

// A line style: ARGB colour and width.
class IPen {
 public:
  virtual ~IPen() = default;
  virtual std::unique_ptr<IPen> Clone() const = 0;
  virtual void SetWidth(int width) = 0;
  virtual int GetWidth() const = 0;
  virtual void SetColor(DWORD argb) = 0;
  virtual DWORD GetColor() const = 0;

  // Values count up from 0 and index a table of GDI+ styles, so their order is fixed.
  enum DashStyle { kDashStyleSolid = 0, kDashStyleDash, kDashStyleDot, kDashStyleDashDot };
  virtual void SetDashStyle(DashStyle style) = 0;
  virtual DashStyle GetDashStyle() const = 0;
};

class Pen_GdiPlus : public IPen {
 public:
  Pen_GdiPlus(DWORD argb, int width);
  Pen_GdiPlus(const Pen_GdiPlus& other);
  ~Pen_GdiPlus() override;
  Pen_GdiPlus& operator=(const Pen_GdiPlus&) = delete;

  std::unique_ptr<IPen> Clone() const override;
  void SetWidth(int width) override;
  int GetWidth() const override;
  void SetColor(DWORD argb) override;
  DWORD GetColor() const override { return color_; }
  void SetDashStyle(DashStyle style) override;
  DashStyle GetDashStyle() const override { return dash_style_; }

  Gdiplus::Pen* GetPen() const { return pen_.get(); }

 private:
  DWORD color_;
  // Starts as solid, which matches a newly made GDI+ pen.
  DashStyle dash_style_ = kDashStyleSolid;
  std::unique_ptr<Gdiplus::Pen> pen_;
};

}  // namespace ui
