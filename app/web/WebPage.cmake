# The browser build: the game as vantrel.js + vantrel.wasm with its assets preloaded from
# vantrel.data, and the page shell from web/. `vantrel_web_site` puts the whole page in site/.
# Included by cmake/Web.cmake once every other target exists.
set(VANTREL_SITE_DIR "${CMAKE_BINARY_DIR}/site")
set(VANTREL_SITE_ASSETS "${CMAKE_BINARY_DIR}/site-assets")

# The assets as the page ships them: the font cut down to the glyphs the text renderer packs
# (Latin-1 and the few signs beyond it that Font packs: dashes, bullet, ellipsis), since a full font
# would be most of the download.
file(GLOB_RECURSE VANTREL_ASSET_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
find_program(VANTREL_PYFTSUBSET pyftsubset)
set(font_steps)
if(VANTREL_FONT_FILE AND VANTREL_PYFTSUBSET)
  set(font_steps COMMAND "${VANTREL_PYFTSUBSET}" "${VANTREL_FONT_FILE}" --unicodes=U+0020-00FF,U+2013,U+2014,U+2022,U+2026
    --no-hinting --layout-features= --name-IDs= --notdef-outline --drop-tables+=GSUB,GPOS,GDEF,kern,FFTM
    "--output-file=${VANTREL_SITE_ASSETS}/fonts/ui.ttf")
elseif(VANTREL_FONT_FILE)
  message(WARNING "pyftsubset not found (package fonttools): the page ships the whole font")
  set(font_steps COMMAND ${CMAKE_COMMAND} -E copy "${VANTREL_FONT_FILE}" "${VANTREL_SITE_ASSETS}/fonts/ui.ttf")
endif()
# The JSON assets without their indentation (app/web/MinifyJsonAssets.cjs), when node is there.
find_program(VANTREL_NODE NAMES node nodejs)
set(json_steps)
if(VANTREL_NODE)
  set(json_steps COMMAND "${VANTREL_NODE}" "${CMAKE_CURRENT_LIST_DIR}/MinifyJsonAssets.cjs" "${VANTREL_SITE_ASSETS}")
endif()
# The shipped levels' pars, found by the level tool (built for node) as the native build finds them.
set(pars_steps)
set(pars_depends)
if(VANTREL_NODE AND TARGET vantrel-levels)
  set(pars_steps COMMAND "${VANTREL_NODE}" "$<TARGET_FILE:vantrel-levels>" pars --assets "${CMAKE_SOURCE_DIR}/assets"
    --out "${VANTREL_SITE_ASSETS}/levels/pars.json")
  set(pars_depends vantrel-levels)
endif()
# The index of typed assets, of the files as the page ships them (after the steps above), from the
# host's own build of vantrel-assetindex (scripts/build-web makes it); without it the page scans.
set(VANTREL_HOST_ASSETINDEX "" CACHE FILEPATH "vantrel-assetindex built for the machine that builds the page")
set(index_steps)
if(VANTREL_HOST_ASSETINDEX)
  set(index_steps COMMAND "${VANTREL_HOST_ASSETINDEX}" "${VANTREL_SITE_ASSETS}")
endif()
# The page's package holds the English catalogue alone; the others sit beside the page in site/locale/
# and are fetched when their language is first shown (app/web/WebMain.cpp), so a player downloads only
# the texts of the language shown.
set(VANTREL_SITE_LOCALE "${VANTREL_SITE_DIR}/locale")
set(locale_steps COMMAND ${CMAKE_COMMAND} -E rm -rf "${VANTREL_SITE_LOCALE}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${VANTREL_SITE_LOCALE}"
  COMMAND ${CMAKE_COMMAND} -DFROM=${VANTREL_SITE_ASSETS}/locale -DTO=${VANTREL_SITE_LOCALE} -DKEEP=en.json
    -P "${CMAKE_CURRENT_LIST_DIR}/MoveCatalogues.cmake")
set(VANTREL_SITE_ASSETS_STAMP "${CMAKE_BINARY_DIR}/site-assets.stamp")
add_custom_command(OUTPUT "${VANTREL_SITE_ASSETS_STAMP}"
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${VANTREL_SITE_ASSETS}"
  COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/assets" "${VANTREL_SITE_ASSETS}"
  # The level editor's texts go beside its page (app/web/editor), not into the game's package.
  COMMAND ${CMAKE_COMMAND} -E rm -rf "${VANTREL_SITE_ASSETS}/locale/editor"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${VANTREL_SITE_ASSETS}/fonts"
  ${font_steps}
  ${pars_steps}
  ${json_steps}
  ${locale_steps}
  ${index_steps}
  COMMAND ${CMAKE_COMMAND} -E touch "${VANTREL_SITE_ASSETS_STAMP}"
  DEPENDS ${VANTREL_ASSET_FILES} ${VANTREL_FONT_FILE} "${CMAKE_CURRENT_LIST_DIR}/MinifyJsonAssets.cjs" ${pars_depends}
    "${CMAKE_CURRENT_LIST_DIR}/MoveCatalogues.cmake"
    ${VANTREL_HOST_ASSETINDEX}
  COMMENT "Preparing the page's assets")
add_custom_target(vantrel_web_assets DEPENDS "${VANTREL_SITE_ASSETS_STAMP}")

# The developer's tools (src/devtools: a fly camera, mesh bounds, closest points) are for the desktop
# build; no scene or code of the game names them, so the player's page goes without them.
# (An object library needs a source: an empty one stands in.)
if(NOT EXISTS "${CMAKE_BINARY_DIR}/devtools-left-out.cpp")
  file(WRITE "${CMAKE_BINARY_DIR}/devtools-left-out.cpp" "// The page has no developer's tools.\n")
endif()
set_property(TARGET vantrel_devtools PROPERTY SOURCES "${CMAKE_BINARY_DIR}/devtools-left-out.cpp")
add_executable(vantrel_web "${CMAKE_CURRENT_LIST_DIR}/WebMain.cpp")
set_target_properties(vantrel_web PROPERTIES OUTPUT_NAME vantrel SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/app/web" LINK_DEPENDS "${VANTREL_SITE_ASSETS_STAMP}")
target_link_libraries(vantrel_web PRIVATE vantrel_app "$<LINK_LIBRARY:WHOLE_ARCHIVE,vantrel_game>")
vantrel_warnings(vantrel_web)
add_dependencies(vantrel_web vantrel_web_assets)
target_link_options(vantrel_web PRIVATE
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sEXPORTED_FUNCTIONS=_main,_vantrel_query,_vantrel_daily,_vantrel_set_language,_vantrel_language_ready,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall
  "--preload-file=${VANTREL_SITE_ASSETS}@/assets"
  # The small allocator: the game allocates mostly at a level's load, where dlmalloc's speed is not
  # what the player waits on, and dlmalloc is three times its code.
  -sMALLOC=emmalloc
  # Numbers read without the C library's long double reader (src/platform/compat/BrowserStrtod.cpp).
  -Wl,--wrap=strtod -Wl,--wrap=strtof)
# The optimiser's passes repeated until they shrink nothing more (about 3 KB of the smallest build).
if(VANTREL_WEB_OPT STREQUAL "-Oz")
  target_link_options(vantrel_web PRIVATE -sBINARYEN_EXTRA_PASSES=--converge)
endif()
# app/web/vantrel.js.symbols: the names of the wasm's functions, for web/tests/size.mjs and for reading
# a stack trace from the field. The page does not ship it. emscripten optimises the wasm before it drops
# what the glue does not use; one more run of the optimiser over the finished file takes what that left
# (about 1.5 KB gzip). The link keeps the functions' names for it; the run writes the map from them, and
# app/web/StripWasmNames.cjs leaves them out of the page's copy.
find_program(VANTREL_WASM_OPT wasm-opt)
if(VANTREL_WEB_OPT STREQUAL "-Oz" AND VANTREL_WASM_OPT AND VANTREL_NODE)
  target_link_options(vantrel_web PRIVATE --profiling-funcs)
  add_custom_command(TARGET vantrel_web POST_BUILD
    COMMAND "${VANTREL_WASM_OPT}" vantrel.wasm -g -Oz --symbolmap=vantrel.js.symbols -o vantrel.named.wasm
    COMMAND "${VANTREL_NODE}" "${CMAKE_CURRENT_LIST_DIR}/StripWasmNames.cjs" vantrel.named.wasm vantrel.wasm
    COMMAND ${CMAKE_COMMAND} -E rm vantrel.named.wasm
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/app/web"
    COMMENT "Optimising the finished wasm once more")
else()
  target_link_options(vantrel_web PRIVATE --emit-symbol-map)
endif()
# Runtime pieces the page never uses: the page sets only these of the glue's Module fields (its own
# fields, such as onGameReady, are read by name and stay), no code is made from text at run time, and
# every browser with WebGL 2 has TextDecoder and needs none of the glue's fallbacks for older ones.
target_link_options(vantrel_web PRIVATE
  "-sINCOMING_MODULE_JS_API=canvas,print,printErr,setStatus,onRuntimeInitialized,onAbort,preRun,postRun,locateFile,monitorRunDependencies"
  -sDYNAMIC_EXECUTION=0 -sTEXTDECODER=2 -sGL_TRACK_ERRORS=0 -sHTML5_SUPPORT_DEFERRING_USER_SENSITIVE_REQUESTS=0
  -sMIN_CHROME_VERSION=85 -sMIN_EDGE_VERSION=85 -sMIN_FIREFOX_VERSION=79 -sMIN_SAFARI_VERSION=150000)
# The glue through the Closure Compiler (scripts/build-web installs it from app/web/closure): it drops
# what the page never calls and shortens the runtime's own property names (about a fifth of the glue).
# JavaScript of ours inside the game reaches the page's objects by quoted names, which it keeps.
set(VANTREL_CLOSURE_COMPILER "" CACHE FILEPATH "google-closure-compiler for the page's JS glue (none: terser alone)")
if(VANTREL_CLOSURE_COMPILER AND EXISTS "${VANTREL_CLOSURE_COMPILER}" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_link_options(vantrel_web PRIVATE --closure 1)
  set_target_properties(vantrel_web PROPERTIES
    CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;EM_CLOSURE_COMPILER=${VANTREL_CLOSURE_COMPILER}")
elseif(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  message(WARNING "No Closure Compiler (scripts/build-web installs it): the page's JS glue is larger")
endif()

# The JS glue goes to the page minified (app/web/MinifyJs.cjs); without node it goes as emscripten wrote it.
function(vantrel_web_minify_js out_commands input output)
  if(VANTREL_NODE)
    set(step COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs "${VANTREL_NODE}"
      "${CMAKE_SOURCE_DIR}/app/web/MinifyJs.cjs" "${input}" "${output}" ${ARGN})
  else()
    set(step COMMAND ${CMAKE_COMMAND} -E copy "${input}" "${output}")
  endif()
  set(${out_commands} ${${out_commands}} ${step} PARENT_SCOPE)
endfunction()

set(VANTREL_PAGE_FILES index.html page.css page.js manifest.webmanifest icons/icon-192.png icons/icon-512.png)
set(site_copies)
foreach(f ${VANTREL_PAGE_FILES})
  list(APPEND site_copies COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/${f}" "${VANTREL_SITE_DIR}/${f}")
endforeach()
foreach(f vantrel.wasm vantrel.data)
  list(APPEND site_copies COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_BINARY_DIR}/app/web/${f}" "${VANTREL_SITE_DIR}/${f}")
endforeach()
# The page reaches the glue only through window.Module.
vantrel_web_minify_js(site_copies "${CMAKE_BINARY_DIR}/app/web/vantrel.js" "${VANTREL_SITE_DIR}/vantrel.js" Module)
list(TRANSFORM VANTREL_PAGE_FILES PREPEND "${CMAKE_SOURCE_DIR}/web/" OUTPUT_VARIABLE page_sources)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/site.stamp"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${VANTREL_SITE_DIR}/icons"
  ${site_copies}
  COMMAND ${CMAKE_COMMAND} -DSITE=${VANTREL_SITE_DIR} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js
    -P "${CMAKE_CURRENT_LIST_DIR}/StampServiceWorker.cmake"
  COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/site.stamp"
  # The worker's list and version cover the editor's page too, which is put in site/ first.
  DEPENDS vantrel_web ${page_sources} "${CMAKE_SOURCE_DIR}/web/sw.js" "${CMAKE_CURRENT_LIST_DIR}/StampServiceWorker.cmake"
    "${CMAKE_BINARY_DIR}/editor-site.stamp" "${CMAKE_SOURCE_DIR}/app/web/MinifyJs.cjs"
  COMMENT "Putting the page together in site/")
add_custom_target(vantrel_web_site ALL DEPENDS "${CMAKE_BINARY_DIR}/site.stamp")
# The languages' own fonts sit in site/fonts before the service worker's list is made.
if(TARGET vantrel_language_fonts)
  add_dependencies(vantrel_web_site vantrel_language_fonts)
endif()

# clang 14 crashes splitting this file's coroutines for WebAssembly above -Os.
if(NOT VANTREL_WEB_OPT MATCHES "^-O[sz]$")
  set_source_files_properties("${CMAKE_SOURCE_DIR}/src/game/CancellableMethodsPack.cpp" PROPERTIES COMPILE_OPTIONS "-Os")
endif()

# The browser's own strtod and strtof, checked under node by web/tests/strtod.test.mjs.
add_executable(vantrel_web_strtod_check "${CMAKE_CURRENT_LIST_DIR}/StrtodCheck.cpp"
  "${CMAKE_SOURCE_DIR}/src/platform/compat/BrowserStrtod.cpp")
set_target_properties(vantrel_web_strtod_check PROPERTIES OUTPUT_NAME strtod-check SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/checks")
vantrel_warnings(vantrel_web_strtod_check)
target_link_options(vantrel_web_strtod_check PRIVATE -sENVIRONMENT=node -sSINGLE_FILE=1 -Wl,--wrap=strtod -Wl,--wrap=strtof)
add_dependencies(vantrel_web_site vantrel_web_strtod_check)

# The level editor beside the game (app/web/editor).
include("${CMAKE_CURRENT_LIST_DIR}/editor/EditorPage.cmake")
add_dependencies(vantrel_web_site vantrel_editor_site)

# The yardstick of the page's start (web/tests/measure.mjs): a bare SDL2 program that clears its WebGL 2
# canvas once, in bare-site/ beside the page (never part of it).
set(VANTREL_BARE_SITE_DIR "${CMAKE_BINARY_DIR}/bare-site")
add_executable(vantrel_web_bare "${CMAKE_CURRENT_LIST_DIR}/bare/BareFirstFrame.cpp")
set_target_properties(vantrel_web_bare PROPERTIES OUTPUT_NAME bare SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${VANTREL_BARE_SITE_DIR}")
target_link_libraries(vantrel_web_bare PRIVATE SDL2::SDL2 PkgConfig::GLES)
target_link_options(vantrel_web_bare PRIVATE -sENVIRONMENT=web)
add_custom_command(TARGET vantrel_web_bare POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_CURRENT_LIST_DIR}/bare/bare.html" "${VANTREL_BARE_SITE_DIR}/index.html")
add_dependencies(vantrel_web_site vantrel_web_bare)
