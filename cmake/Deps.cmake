# Imported targets for the third-party libraries: libcurl and cJSON from our own cross build
# (with the XP winpthreads beside them), zlib from Debian's mingw package.
foreach(lib lib/libcurl.a lib/libcjson.a lib/xp/libpthread.a)
  if(NOT EXISTS "${KESTROVA_DEPS_PREFIX}/${lib}")
    message(FATAL_ERROR "${lib} not found in ${KESTROVA_DEPS_PREFIX}; run scripts/build-deps.sh first")
  endif()
endforeach()

add_library(deps_curl STATIC IMPORTED GLOBAL)
set_target_properties(deps_curl PROPERTIES
  IMPORTED_LOCATION "${KESTROVA_DEPS_PREFIX}/lib/libcurl.a"
  INTERFACE_INCLUDE_DIRECTORIES "${KESTROVA_DEPS_PREFIX}/include"
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "ws2_32;advapi32")

add_library(deps_cjson STATIC IMPORTED GLOBAL)
set_target_properties(deps_cjson PROPERTIES
  IMPORTED_LOCATION "${KESTROVA_DEPS_PREFIX}/lib/libcjson.a"
  INTERFACE_INCLUDE_DIRECTORIES "${KESTROVA_DEPS_PREFIX}/include")

find_library(KESTROVA_ZLIB NAMES libz.a z REQUIRED)
add_library(deps_zlib STATIC IMPORTED GLOBAL)
set_target_properties(deps_zlib PROPERTIES IMPORTED_LOCATION "${KESTROVA_ZLIB}")
