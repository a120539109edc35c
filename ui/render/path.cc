/*
 * Builds figures into an owned GDI+ GraphicsPath after turning Win32 POINT and RECT values into
 * GDI+ types. Point arrays are copied into vectors and dropped when they are too short. Transforms
 * and bounds reach the GDI+ objects behind IMatrix and IPen by downcasting, and a copy clones the
 * whole path.
 */
#include "ui/render/path.h"

#include <gdiplus.h>

#include <vector>

#include "ui/render/matrix.h"
#include "ui/render/pen.h"

namespace ui {

namespace {

// A null array or a non-positive count gives an empty vector, which the callers treat as too few
// points.
std::vector<Gdiplus::Point> ToPoints(const POINT* points, int count) {
  std::vector<Gdiplus::Point> result;
  for (int i = 0; points && i < count; ++i) result.emplace_back(points[i].x, points[i].y);
  return result;
}

// Turns edges into an origin and a size: {10, 20, 50, 60} becomes x 10, y 20, width 40, height 40.
Gdiplus::Rect ToRect(const RECT& rect) {
  return Gdiplus::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

}  // namespace

Path_Gdiplus::Path_Gdiplus() : path_(new Gdiplus::GraphicsPath()) {}

// Makes a deep copy: the new object owns its own GraphicsPath, so later edits to either path leave
// the other unchanged.
Path_Gdiplus::Path_Gdiplus(const Path_Gdiplus& other) : path_(other.path_->Clone()) {}

Path_Gdiplus::~Path_Gdiplus() = default;

std::unique_ptr<IPath> Path_Gdiplus::Clone() const { return std::make_unique<Path_Gdiplus>(*this); }

void Path_Gdiplus::Reset() { path_->Reset(); }

void Path_Gdiplus::StartFigure() { path_->StartFigure(); }

void Path_Gdiplus::CloseFigure() { path_->CloseFigure(); }

void Path_Gdiplus::AddLine(int x1, int y1, int x2, int y2) { path_->AddLine(x1, y1, x2, y2); }

void Path_Gdiplus::AddLines(const POINT* points, int count) {
  std::vector<Gdiplus::Point> list = ToPoints(points, count);
  // Fewer than two points make no line, so the call is skipped.
  if (list.size() >= 2) path_->AddLines(list.data(), static_cast<INT>(list.size()));
}

void Path_Gdiplus::AddBezier(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  path_->AddBezier(x1, y1, x2, y2, x3, y3, x4, y4);
}

void Path_Gdiplus::AddRect(const RECT& rect) { path_->AddRectangle(ToRect(rect)); }

void Path_Gdiplus::AddEllipse(const RECT& rect) { path_->AddEllipse(ToRect(rect)); }

void Path_Gdiplus::AddArc(const RECT& rect, float start_angle, float sweep_angle) {
  path_->AddArc(ToRect(rect), start_angle, sweep_angle);
}

void Path_Gdiplus::AddPie(const RECT& rect, float start_angle, float sweep_angle) {
  path_->AddPie(ToRect(rect), start_angle, sweep_angle);
}

void Path_Gdiplus::AddPolygon(const POINT* points, int count) {
  std::vector<Gdiplus::Point> list = ToPoints(points, count);
  if (list.size() >= 3) path_->AddPolygon(list.data(), static_cast<INT>(list.size()));
}

void Path_Gdiplus::Transform(const IMatrix* matrix) {
  // Any matrix passed in must be a Matrix_Gdiplus; a null matrix leaves the path unchanged.
  if (matrix) path_->Transform(static_cast<const Matrix_Gdiplus*>(matrix)->GetMatrix());
}

RECT Path_Gdiplus::GetBounds(const IPen* pen) const {
  Gdiplus::Rect bounds;
  // Any pen passed in must be a Pen_GdiPlus; without a pen, GDI+ gives the bounds of the geometry
  // alone.
  const Gdiplus::Pen* gdiplus_pen =
      pen ? static_cast<const Pen_GdiPlus*>(pen)->GetPen() : nullptr;
  path_->GetBounds(&bounds, nullptr, gdiplus_pen);
  return RECT{bounds.X, bounds.Y, bounds.X + bounds.Width, bounds.Y + bounds.Height};
}

}  // namespace ui
