# The level editor page beside the game: the game's own level code (reader, writer, solver, reasons,
# grader) as a module of its own, levels.js + levels.wasm, with no engine, graphics or game linked, and
# the page from web/editor. `vantrel_editor_site` puts it in site/ next to the game.
set(VANTREL_EDITOR_LEVEL_SOURCES LevelGrid LevelSolver LevelDocument LevelDiagnosis LevelVerdict LevelGrader)
set(editor_sources "${CMAKE_CURRENT_LIST_DIR}/LevelsModule.cpp" "${CMAKE_SOURCE_DIR}/src/platform/log/Log.cpp")
foreach(name ${VANTREL_EDITOR_LEVEL_SOURCES})
  if(EXISTS "${CMAKE_SOURCE_DIR}/src/levels/${name}.cpp")
    list(APPEND editor_sources "${CMAKE_SOURCE_DIR}/src/levels/${name}.cpp")
  endif()
endforeach()

add_executable(vantrel_levels_web ${editor_sources})
set_target_properties(vantrel_levels_web PROPERTIES OUTPUT_NAME levels SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/app/web/editor")
target_include_directories(vantrel_levels_web PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(vantrel_levels_web PRIVATE glm::glm nlohmann_json::nlohmann_json)
vantrel_warnings(vantrel_levels_web)
target_link_options(vantrel_levels_web PRIVATE
  -sENVIRONMENT=web,worker
  -sMODULARIZE=1
  -sEXPORT_NAME=VantrelLevels
  -sFILESYSTEM=0
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=_levels_info,_levels_open,_levels_write,_levels_verdict
  -sEXPORTED_RUNTIME_METHODS=ccall)

set(VANTREL_EDITOR_PAGE_FILES editor.html editor.css editor.js editor-worker.js)
set(editor_copies)
foreach(f ${VANTREL_EDITOR_PAGE_FILES})
  list(APPEND editor_copies COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/editor/${f}" "${VANTREL_SITE_DIR}/${f}")
endforeach()
foreach(f levels.js levels.wasm)
  list(APPEND editor_copies COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_BINARY_DIR}/app/web/editor/${f}" "${VANTREL_SITE_DIR}/${f}")
endforeach()
list(TRANSFORM VANTREL_EDITOR_PAGE_FILES PREPEND "${CMAKE_SOURCE_DIR}/web/editor/" OUTPUT_VARIABLE editor_page_sources)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/editor-site.stamp"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${VANTREL_SITE_DIR}"
  ${editor_copies}
  COMMAND ${CMAKE_COMMAND} -E touch "${CMAKE_BINARY_DIR}/editor-site.stamp"
  DEPENDS vantrel_levels_web ${editor_page_sources}
  COMMENT "Putting the level editor together in site/")
add_custom_target(vantrel_editor_site ALL DEPENDS "${CMAKE_BINARY_DIR}/editor-site.stamp")
