# The page of the browser build: tarnwick.js and tarnwick.wasm, with the tile layouts and the UI
# font packed in, beside index.html and page.js, all in one folder (TW_WEB_SITE) to serve as is.
set(TW_WEB_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "where the browser build's page is put")
set(TW_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
if(NOT EXISTS ${TW_WEB_FONT})
  message(FATAL_ERROR "${TW_WEB_FONT} is missing: install fonts-dejavu-core")
endif()

# The files that catch exceptions are compiled to (see platform/web/libraries.cmake).
file(GLOB_RECURSE TW_WEB_ALL_SOURCES ${CMAKE_SOURCE_DIR}/*.cpp)
list(FILTER TW_WEB_ALL_SOURCES EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/(build|tests|bench)/")
foreach(source ${TW_WEB_ALL_SOURCES})
  file(STRINGS ${source} catches REGEX "catch \\(")
  if(catches)
    set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -fexceptions)
  endif()
endforeach()

target_sources(tw_desktop PRIVATE ${CMAKE_SOURCE_DIR}/platform/web/browser.cpp
                                  ${CMAKE_SOURCE_DIR}/platform/web/stb_image_write.cpp)
set_target_properties(tarnwick PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${TW_WEB_SITE})
target_link_options(tarnwick PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1
  -lidbfs.js "SHELL:--js-library ${CMAKE_SOURCE_DIR}/platform/web/sdl_helpers.js"
  "-sEXPORTED_FUNCTIONS=['_main','_free','_tw_run_script','_tw_script_status','_tw_script_errors','_tw_inspect','_tw_button_rect']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','addRunDependency','removeRunDependency']"
  "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/content/tiles.json@/content/tiles.json"
  "SHELL:--embed-file ${TW_WEB_FONT}@/fonts/DejaVuSans.ttf")
set_property(TARGET tarnwick APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/content/tiles.json
             ${TW_WEB_FONT} ${CMAKE_SOURCE_DIR}/platform/web/sdl_helpers.js)

foreach(file index.html page.js)
  configure_file(${CMAKE_SOURCE_DIR}/platform/web/${file} ${TW_WEB_SITE}/${file} COPYONLY)
endforeach()
