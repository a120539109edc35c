list(APPEND KESTROVA_UI_SOURCES
  render/bitmap.cc
  render/brush.cc
  render/clip.cc
  render/matrix.cc
  render/path.cc
  render/pen.cc
  render/render_context.cc
  render/render_factory.cc
)
