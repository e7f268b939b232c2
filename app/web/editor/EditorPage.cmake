# The level editor page beside the game: the game's own level rules (vantrel_level_rules: reader,
# writer, solver, reasons, grader) as a module of their own, levels.js + levels.wasm, with no engine,
# graphics or game linked, and the page from web/editor. `vantrel_editor_site` puts it in site/ next to the game.
add_executable(vantrel_levels_web "${CMAKE_CURRENT_LIST_DIR}/LevelsModule.cpp")
set_target_properties(vantrel_levels_web PROPERTIES OUTPUT_NAME levels SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/app/web/editor")
target_link_libraries(vantrel_levels_web PRIVATE vantrel_level_rules nlohmann_json::nlohmann_json)
vantrel_warnings(vantrel_levels_web)
target_link_options(vantrel_levels_web PRIVATE
  -sENVIRONMENT=web,worker
  -sMODULARIZE=1
  -sEXPORT_NAME=VantrelLevels
  -sFILESYSTEM=0
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=_levels_info,_levels_open,_levels_write,_levels_verdict,_levels_grade,_levels_moves,_levels_signature,_levels_same
  -sEXPORTED_RUNTIME_METHODS=ccall)

# The shipped set as the editor compares a drawing with it (app/web/editor/ShippedProfiles.cpp), found
# when the page is built from the catalogue as it stands, under node on the building machine.
add_executable(vantrel-editor-shipped "${CMAKE_CURRENT_LIST_DIR}/ShippedProfiles.cpp")
target_link_libraries(vantrel-editor-shipped PRIVATE vantrel_level_rules nlohmann_json::nlohmann_json)
vantrel_warnings(vantrel-editor-shipped)
target_link_options(vantrel-editor-shipped PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1
  -sSINGLE_FILE=1)
file(GLOB_RECURSE VANTREL_LEVEL_ASSET_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/levels/*")
set(shipped_steps)
set(shipped_depends)
if(VANTREL_NODE)
  set(shipped_steps COMMAND "${VANTREL_NODE}" "$<TARGET_FILE:vantrel-editor-shipped>" "${CMAKE_SOURCE_DIR}/assets"
    "${VANTREL_SITE_DIR}/editor-shipped.json")
  set(shipped_depends vantrel-editor-shipped ${VANTREL_LEVEL_ASSET_FILES})
endif()
# The editor's own texts: its catalogues, beside the page and never in the game's package.
file(GLOB VANTREL_EDITOR_CATALOGUES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/locale/editor/*.json")

set(VANTREL_EDITOR_PAGE_FILES editor.html editor.css editor.js editor-worker.js)
set(editor_copies)
foreach(f ${VANTREL_EDITOR_PAGE_FILES})
  list(APPEND editor_copies COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/editor/${f}" "${VANTREL_SITE_DIR}/${f}")
endforeach()
list(APPEND editor_copies COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/assets/locale/editor"
  "${VANTREL_SITE_DIR}/editor-locale")
list(APPEND editor_copies COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_BINARY_DIR}/app/web/editor/levels.wasm" "${VANTREL_SITE_DIR}/levels.wasm")
# The editor's page and worker reach the module through its factory, VantrelLevels.
vantrel_web_minify_js(editor_copies "${CMAKE_BINARY_DIR}/app/web/editor/levels.js" "${VANTREL_SITE_DIR}/levels.js" VantrelLevels Module)
list(TRANSFORM VANTREL_EDITOR_PAGE_FILES PREPEND "${CMAKE_SOURCE_DIR}/web/editor/" OUTPUT_VARIABLE editor_page_sources)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/editor-site.stamp"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${VANTREL_SITE_DIR}"
  ${editor_copies}
  ${shipped_steps}
  COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/editor-site.stamp"
  DEPENDS vantrel_levels_web ${editor_page_sources} ${VANTREL_EDITOR_CATALOGUES} ${shipped_depends} "${CMAKE_SOURCE_DIR}/app/web/MinifyJs.cjs"
  COMMENT "Putting the level editor together in site/")
add_custom_target(vantrel_editor_site ALL DEPENDS "${CMAKE_BINARY_DIR}/editor-site.stamp")
