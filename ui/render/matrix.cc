/*
 * Forwards each transform step to an owned GDI+ matrix and converts integer arguments to REAL.
 * Path_Gdiplus::Transform reads that matrix through GetMatrix.
 */
#include "ui/render/matrix.h"

#include <gdiplus.h>

namespace ui {

Matrix_Gdiplus::Matrix_Gdiplus() : matrix_(new Gdiplus::Matrix()) {}

Matrix_Gdiplus::~Matrix_Gdiplus() = default;

void Matrix_Gdiplus::Translate(int offset_x, int offset_y) {
  matrix_->Translate(static_cast<Gdiplus::REAL>(offset_x), static_cast<Gdiplus::REAL>(offset_y));
}

void Matrix_Gdiplus::Scale(int scale_x, int scale_y) {
  matrix_->Scale(static_cast<Gdiplus::REAL>(scale_x), static_cast<Gdiplus::REAL>(scale_y));
}

// The angle is in degrees, as GDI+ takes it.
void Matrix_Gdiplus::Rotate(float angle) { matrix_->Rotate(angle); }

void Matrix_Gdiplus::RotateAt(float angle, const POINT& center) {
  matrix_->RotateAt(angle, Gdiplus::PointF(static_cast<Gdiplus::REAL>(center.x),
                                           static_cast<Gdiplus::REAL>(center.y)));
}

}  // namespace ui
