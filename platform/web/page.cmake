# The site of the browser build: tarnwick.js and tarnwick.wasm, with the tile layouts and the UI
# font packed in, beside the page's own files (platform/web/site), all in one folder
# (TW_WEB_SITE) to serve as is (platform/web/make_site.mjs puts it together).
set(TW_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "where the browser build's site is put")
set(TW_WEB_LINKED ${CMAKE_BINARY_DIR}/linked)
set(TW_SYSTEM_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS ${TW_SYSTEM_FONT})
  message(FATAL_ERROR "${TW_SYSTEM_FONT} is missing: install fonts-dejavu-core")
endif()
find_program(TW_NODE node REQUIRED)

# The font is packed with only the glyphs the UI is drawn with (a ninth of its size), read from
# the ranges of platform/desktop/ui_glyphs.h, and without hinting, which large text never uses.
set(TW_GLYPHS_HEADER ${CMAKE_SOURCE_DIR}/platform/desktop/ui_glyphs.h)
file(STRINGS ${TW_GLYPHS_HEADER} glyph_lines REGEX "^ +0x[0-9A-Fa-f]+, 0x[0-9A-Fa-f]+,")
set(glyph_ranges "")
foreach(line ${glyph_lines})
  string(REGEX MATCH "0x([0-9A-Fa-f]+), 0x([0-9A-Fa-f]+)" pair "${line}")
  list(APPEND glyph_ranges "U+${CMAKE_MATCH_1}-${CMAKE_MATCH_2}")
endforeach()
if(NOT glyph_ranges)
  message(FATAL_ERROR "no glyph ranges found in ${TW_GLYPHS_HEADER}")
endif()
list(JOIN glyph_ranges "," glyph_ranges)
set(TW_WEB_FONT ${CMAKE_BINARY_DIR}/font/DejaVuSans.ttf)
add_custom_command(
  OUTPUT ${TW_WEB_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font
  COMMAND /usr/bin/python3 -m fontTools.subset ${TW_SYSTEM_FONT} --unicodes=${glyph_ranges}
          --output-file=${TW_WEB_FONT} --no-hinting --layout-features= --name-IDs=
          --drop-tables+=GSUB,GPOS,GDEF,FFTM
  DEPENDS ${TW_SYSTEM_FONT} ${TW_GLYPHS_HEADER}
  COMMENT "the UI font, with the UI's glyphs only"
  VERBATIM)
add_custom_target(tw_web_font DEPENDS ${TW_WEB_FONT})
add_dependencies(tarnwick tw_web_font)

target_sources(tw_desktop PRIVATE ${CMAKE_SOURCE_DIR}/platform/web/browser.cpp
                                  ${CMAKE_SOURCE_DIR}/platform/web/stb_image_write.cpp)
set_target_properties(tarnwick PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${TW_WEB_LINKED})
# The drawing uses WebGL 2 alone: no extension is switched on when the context is made (asking
# for every one the browser has takes a sixth of a second at start on a slow phone). The page
# makes the context while the WebAssembly loads (page.js), and the game takes that one.
target_link_options(tarnwick PRIVATE
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sGL_PREINITIALIZED_CONTEXT=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
  -lidbfs.js -sFETCH=1 "SHELL:--js-library ${CMAKE_SOURCE_DIR}/platform/web/sdl_helpers.js"
  "-sEXPORTED_FUNCTIONS=['_main','_free','_tw_run_script','_tw_prove_recording','_tw_script_status','_tw_script_errors','_tw_inspect','_tw_button_rect','_tw_widgets_met','_tw_pause_run','_tw_graphics_lost','_tw_graphics_restored','_tw_set_safe_area','_tw_share_finished']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','addRunDependency','removeRunDependency','ENV']"
  "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/content/tiles.json@/content/tiles.json"
  "SHELL:--embed-file ${TW_WEB_FONT}@/fonts/DejaVuSans.ttf")
set_property(TARGET tarnwick APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/content/tiles.json
             ${TW_WEB_FONT} ${CMAKE_SOURCE_DIR}/platform/web/sdl_helpers.js)

# The site is made again after every link, and when a file of the page changes.
file(GLOB_RECURSE TW_WEB_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/site/*)
add_custom_target(
  tw_web_site ALL
  COMMAND ${TW_NODE} ${CMAKE_SOURCE_DIR}/platform/web/make_site.mjs ${TW_WEB_LINKED}
          ${CMAKE_SOURCE_DIR}/platform/web/site ${TW_WEB_SITE}
  DEPENDS tarnwick ${TW_WEB_PAGE_FILES} ${CMAKE_SOURCE_DIR}/platform/web/make_site.mjs
  COMMENT "the site: hashed names, service worker, compressed copies"
  VERBATIM)
