# Imported targets for the third-party libraries: libcurl and cJSON from our own cross build,
# zlib from Debian's mingw package.
if(NOT EXISTS "${KESTROVA_DEPS_PREFIX}/lib/libcurl.a")
  message(FATAL_ERROR "libcurl not found in ${KESTROVA_DEPS_PREFIX}; run scripts/build-deps.sh first")
endif()

add_library(deps_curl STATIC IMPORTED GLOBAL)
set_target_properties(deps_curl PROPERTIES
  IMPORTED_LOCATION "${KESTROVA_DEPS_PREFIX}/lib/libcurl.a"
  INTERFACE_INCLUDE_DIRECTORIES "${KESTROVA_DEPS_PREFIX}/include"
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "ws2_32;wldap32;crypt32;bcrypt")

add_library(deps_cjson STATIC IMPORTED GLOBAL)
set_target_properties(deps_cjson PROPERTIES
  IMPORTED_LOCATION "${KESTROVA_DEPS_PREFIX}/lib/libcjson.a"
  INTERFACE_INCLUDE_DIRECTORIES "${KESTROVA_DEPS_PREFIX}/include")

find_library(KESTROVA_ZLIB NAMES libz.a z REQUIRED)
add_library(deps_zlib STATIC IMPORTED GLOBAL)
set_target_properties(deps_zlib PROPERTIES IMPORTED_LOCATION "${KESTROVA_ZLIB}")
