/*
 * Declares a path interface and a GDI+ version that owns one GraphicsPath. Shapes are appended in
 * call order, and StartFigure and CloseFigure divide them into figures. The render context reaches
 * the GraphicsPath through GetPath to draw or fill it.
 */
#pragma once

#include <windows.h>

#include <memory>

namespace Gdiplus {
class GraphicsPath;
}

namespace ui {

class IMatrix;
class IPen;

// A sequence of figures built from lines, curves and shapes, empty when created.
class IPath {
 public:
  virtual ~IPath() = default;
  virtual std::unique_ptr<IPath> Clone() const = 0;
  virtual void Reset() = 0;
  virtual void StartFigure() = 0;
  virtual void CloseFigure() = 0;
  virtual void AddLine(int x1, int y1, int x2, int y2) = 0;
  // Does nothing when points is null or count gives fewer than two points.
  virtual void AddLines(const POINT* points, int count) = 0;
  virtual void AddBezier(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) = 0;
  virtual void AddRect(const RECT& rect) = 0;
  virtual void AddEllipse(const RECT& rect) = 0;
  // Angles are in degrees, as GDI+ takes them, measured from the x-axis; the rectangle bounds the
  // whole ellipse.
  virtual void AddArc(const RECT& rect, float start_angle, float sweep_angle) = 0;
  virtual void AddPie(const RECT& rect, float start_angle, float sweep_angle) = 0;
  // Does nothing with fewer than three points.
  virtual void AddPolygon(const POINT* points, int count) = 0;
  // The matrix must be a Matrix_Gdiplus; a null matrix does nothing.
  virtual void Transform(const IMatrix* matrix) = 0;
  // The smallest rectangle holding the path; with a pen, including its stroke width.
  virtual RECT GetBounds(const IPen* pen) const = 0;
};

class Path_Gdiplus : public IPath {
 public:
  Path_Gdiplus();
  // Clones the source's GraphicsPath; Clone is built on this copy.
  Path_Gdiplus(const Path_Gdiplus& other);
  ~Path_Gdiplus() override;
  Path_Gdiplus& operator=(const Path_Gdiplus&) = delete;

  std::unique_ptr<IPath> Clone() const override;
  void Reset() override;
  void StartFigure() override;
  void CloseFigure() override;
  void AddLine(int x1, int y1, int x2, int y2) override;
  void AddLines(const POINT* points, int count) override;
  void AddBezier(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void AddRect(const RECT& rect) override;
  void AddEllipse(const RECT& rect) override;
  void AddArc(const RECT& rect, float start_angle, float sweep_angle) override;
  void AddPie(const RECT& rect, float start_angle, float sweep_angle) override;
  void AddPolygon(const POINT* points, int count) override;
  void Transform(const IMatrix* matrix) override;
  RECT GetBounds(const IPen* pen) const override;

  Gdiplus::GraphicsPath* GetPath() const { return path_.get(); }

 private:
  std::unique_ptr<Gdiplus::GraphicsPath> path_;
};

}  // namespace ui
