# The libraries of the browser build, under the names the desktop build finds them by, so that
# every target links the same way. TW_WEB_LIBS is the folder scripts/web-libs.sh prints (its
# include/ and lib/); the header-only libraries come from their Debian packages.
if(NOT TW_WEB_LIBS OR NOT EXISTS ${TW_WEB_LIBS}/lib/libSDL2.a)
  message(FATAL_ERROR "TW_WEB_LIBS must name the libraries built by scripts/web-libs.sh")
endif()
set(TW_WEB_INCLUDE ${TW_WEB_LIBS}/include)
set(TW_WEB_LIB ${TW_WEB_LIBS}/lib)

# The system's /usr/include holds the machine's C library, which must not be seen by the browser
# build: the header-only libraries are reached through links of their own.
set(TW_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${TW_HOST_HEADERS})
foreach(header nlohmann CLI stb_image_write.h)
  if(header STREQUAL "stb_image_write.h")
    set(from /usr/include/stb/stb_image_write.h)
  else()
    set(from /usr/include/${header})
  endif()
  if(NOT EXISTS ${from})
    message(FATAL_ERROR "${from} is missing: install nlohmann-json3-dev, libcli11-dev, libstb-dev")
  endif()
  file(CREATE_LINK ${from} ${TW_HOST_HEADERS}/${header} SYMBOLIC)
endforeach()

function(tw_web_library name)
  cmake_parse_arguments(ARG "" "" "INCLUDE;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs "")
  foreach(lib ${ARG_LIBS})
    list(APPEND libs ${TW_WEB_LIB}/lib${lib}.a)
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDE}"
                                           INTERFACE_LINK_LIBRARIES "${libs}"
                                           INTERFACE_LINK_OPTIONS "${ARG_OPTIONS}")
endfunction()

tw_web_library(PkgConfig::BULLET INCLUDE ${TW_WEB_INCLUDE}/bullet
               LIBS BulletDynamics BulletCollision LinearMath)
tw_web_library(SQLite::SQLite3 INCLUDE ${TW_WEB_INCLUDE} LIBS sqlite3)
# Recordings of runs are compressed with zlib.
tw_web_library(ZLIB::ZLIB INCLUDE ${TW_WEB_INCLUDE} LIBS z)
tw_web_library(nlohmann_json::nlohmann_json INCLUDE ${TW_HOST_HEADERS})
tw_web_library(CLI11::CLI11 INCLUDE ${TW_HOST_HEADERS})
tw_web_library(Threads::Threads)  # the browser build runs on one thread
tw_web_library(SDL2::SDL2 INCLUDE ${TW_WEB_INCLUDE}/SDL2 LIBS SDL2)
tw_web_library(OpenGL::GL OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
tw_web_library(PkgConfig::IMGUI INCLUDE ${TW_WEB_INCLUDE}/imgui LIBS imgui)
tw_web_library(tw_imgui_backends)  # inside the ImGui library
tw_web_library(PkgConfig::STB INCLUDE ${TW_HOST_HEADERS})

# C++ exceptions carry the game's errors (bad content, a store that cannot be written). They are
# WebAssembly's own: a call that may throw costs nothing until one is thrown. (Emscripten's other
# way makes every such call a trip through JavaScript, a third of the start on a slow phone.)
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# What Emscripten's C++ library lacks of C++20: coroutines under their standard names and the
# floating-point conversions of <charconv>.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/platform/web/compat)
# The compiler takes coroutines under std::experimental, with a note on every one that it will not
# in its next version; the shim is for this Emscripten only.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_compile_options(-Wno-mismatched-tags)  # clang notes a struct declared as a class
