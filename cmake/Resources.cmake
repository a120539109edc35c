# Builds the program's embedded data: the skin archive (resources/ zipped, entries under
# "resources/") and the 29-byte channel resource, and configures the resource script that carries them.
function(kestrova_embedded_resources rc_in rc_out)
  set(KESTROVA_THEME_ZIP "${CMAKE_BINARY_DIR}/generated/theme.zip")
  file(GLOB_RECURSE theme_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/*")
  add_custom_command(OUTPUT "${KESTROVA_THEME_ZIP}"
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/scripts/pack-skin.py" "${CMAKE_SOURCE_DIR}"
            "${KESTROVA_THEME_ZIP}"
    DEPENDS ${theme_files} "${CMAKE_SOURCE_DIR}/scripts/pack-skin.py"
    COMMENT "Packing resources/ into the skin archive")
  add_custom_target(kestrova_theme_zip DEPENDS "${KESTROVA_THEME_ZIP}")

  # The channel name followed by spaces up to 29 bytes.
  set(KESTROVA_CHANNEL_BIN "${CMAKE_BINARY_DIR}/generated/channel.bin")
  set(channel "${KESTROVA_CHANNEL}")
  string(LENGTH "${channel}" len)
  while(len LESS 29)
    string(APPEND channel " ")
    math(EXPR len "${len} + 1")
  endwhile()
  file(WRITE "${KESTROVA_CHANNEL_BIN}.tmp" "${channel}")
  configure_file("${KESTROVA_CHANNEL_BIN}.tmp" "${KESTROVA_CHANNEL_BIN}" COPYONLY)

  string(REPLACE "." "," KESTROVA_VERSION_COMMAS "${KESTROVA_VERSION}")
  configure_file("${rc_in}" "${rc_out}" @ONLY)
  set_source_files_properties("${rc_out}" PROPERTIES OBJECT_DEPENDS "${KESTROVA_THEME_ZIP};${KESTROVA_CHANNEL_BIN}")
endfunction()
