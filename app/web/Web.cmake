# The browser front end: quillo.js + quillo.wasm + quillo.data (the content and the fonts),
# and our own page, index.html, in the build folder.
add_library(quillo_app STATIC CommandLine.cpp GameSession.cpp AdOverlay.cpp Trace.cpp Autoplay.cpp InputScript.cpp
                              Inspector.cpp)
target_link_libraries(quillo_app PUBLIC game sdk engine PRIVATE quillo_warnings)
target_compile_definitions(quillo_app PRIVATE QUILLO_CONTENT_DIR="/content")

add_executable(quillo-web web/WebMain.cpp web/WebAudioDevice.cpp web/StbImplementations.cpp)
target_link_libraries(quillo-web PRIVATE quillo_app quillo_warnings)
set_source_files_properties(web/StbImplementations.cpp PROPERTIES COMPILE_OPTIONS "-w")
set(QUILLO_WEB_FONT_LATIN /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH "Latin face for the web build")
set(QUILLO_WEB_FONT_CJK /usr/share/fonts/truetype/wqy/wqy-microhei.ttc CACHE FILEPATH "CJK face for the web build")
target_link_options(quillo-web PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  -sEXIT_RUNTIME=0 -sENVIRONMENT=web -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString -lidbfs.js
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${QUILLO_WEB_FONT_LATIN}@/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${QUILLO_WEB_FONT_CJK}@/fonts/wqy-microhei.ttc")
set_target_properties(quillo-web PROPERTIES OUTPUT_NAME quillo SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set_property(TARGET quillo-web APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/content/project.json)
configure_file(web/index.html ${CMAKE_BINARY_DIR}/index.html COPYONLY)
