list(APPEND KESTROVA_UI_SOURCES
  control/control.cc
  control/control_attributes.cc
  control/control_events.cc
  control/control_paint.cc
  control/image.cc
  control/number_list.cc
  control/label.cc
  control/button.cc
  control/check_box.cc
  control/option.cc
  control/progress.cc
  control/rich_edit.cc
)
