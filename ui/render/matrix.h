/*
 * Declares a 2-D affine transform interface and its GDI+ implementation, which owns one
 * Gdiplus::Matrix for its whole lifetime. Transform steps accumulate into that matrix in call
 * order, and Path_Gdiplus::Transform downcasts an IMatrix to reach it.
 */
#pragma once

#include <windows.h>

#include <memory>

namespace Gdiplus {
class Matrix;
}

namespace ui {

// A 2-D affine transform, the identity when created.
class IMatrix {
 public:
  virtual ~IMatrix() = default;
  virtual void Translate(int offset_x, int offset_y) = 0;
  // Only whole-number factors are possible; each is converted to REAL before it reaches GDI+.
  virtual void Scale(int scale_x, int scale_y) = 0;
  virtual void Rotate(float angle) = 0;
  virtual void RotateAt(float angle, const POINT& center) = 0;
};

class Matrix_Gdiplus : public IMatrix {
 public:
  Matrix_Gdiplus();
  ~Matrix_Gdiplus() override;
  Matrix_Gdiplus(const Matrix_Gdiplus&) = delete;
  Matrix_Gdiplus& operator=(const Matrix_Gdiplus&) = delete;

  void Translate(int offset_x, int offset_y) override;
  void Scale(int scale_x, int scale_y) override;
  void Rotate(float angle) override;
  void RotateAt(float angle, const POINT& center) override;

  Gdiplus::Matrix* GetMatrix() const { return matrix_.get(); }

 private:
  std::unique_ptr<Gdiplus::Matrix> matrix_;
};

}  // namespace ui
