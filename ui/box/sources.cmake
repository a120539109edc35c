list(APPEND KESTROVA_UI_SOURCES
  box/box.cc
  box/child_box.cc
  box/hlayout.cc
  box/layout.cc
  box/linear_layout.cc
  box/scroll_bar.cc
  box/scrollable_box.cc
  box/tile_layout.cc
  box/vlayout.cc
)
