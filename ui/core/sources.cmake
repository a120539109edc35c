list(APPEND KESTROVA_UI_SOURCES
  core/attribute_string.cc
  core/dpi_manager.cc
  core/event.cc
  core/global_manager.cc
  core/image_decoder.cc
  core/lang_manager.cc
  core/markup.cc
  core/os_version.cc
  core/skin_resource.cc
  core/window.cc
  core/window_builder.cc
  core/window_impl_base.cc
  core/window_input.cc
  core/zip_archive.cc
)
