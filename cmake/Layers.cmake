# One library per layer of src/, each seeing only its own headers and those of the layers below it, so
# an include that points upward does not compile. Lowest first:
#   platform, core, presentation, levels, input, effects, field, toolkit, devtools, game
# and app (app/: the command line, the script runner and the report, in vantrel_app). tools/, tests/
# and bench/ sit on top. DEVELOPERS.md draws the picture; scripts/layers checks the same order over the
# sources and counts the includes.
#
# A layer's headers are reached as "LAYER/...": every layer gets an include folder of its own in the
# build tree holding one link, LAYER -> src/LAYER, and only the libraries that link the layer see it.
set(VANTREL_LAYER_INCLUDE "${CMAKE_BINARY_DIR}/layers")

function(vantrel_layer_include layer out)
  set(root "${VANTREL_LAYER_INCLUDE}/${layer}")
  set(folder "${CMAKE_SOURCE_DIR}/src/${layer}")
  if(layer STREQUAL "app")
    set(folder "${CMAKE_SOURCE_DIR}/app")
  endif()
  file(MAKE_DIRECTORY "${root}")
  if(NOT EXISTS "${root}/${layer}")
    file(CREATE_LINK "${folder}" "${root}/${layer}" SYMBOLIC)
  endif()
  set(${out} "${root}" PARENT_SCOPE)
endfunction()

# The engine layer. Only it compiles against SDL, GL, Bullet and OpenAL; its users link them but do
# not see their headers. vantrel_platform_api carries what its headers need (glm, json, stb).
vantrel_layer_include(platform platform_root)
add_library(vantrel_platform_api INTERFACE)
target_include_directories(vantrel_platform_api INTERFACE "${platform_root}")
target_include_directories(vantrel_platform_api SYSTEM INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(vantrel_platform_api INTERFACE glm::glm nlohmann_json::nlohmann_json)

# Most sources of the engine and the game parse the same standard and glm headers: they are compiled once
# into a precompiled header that every layer reuses (the browser build compiles them plainly).
if(NOT EMSCRIPTEN)
  file(WRITE ${CMAKE_BINARY_DIR}/pch/std_pch.cpp "")
  add_library(vantrel_std_pch OBJECT ${CMAKE_BINARY_DIR}/pch/std_pch.cpp)
  target_link_libraries(vantrel_std_pch PRIVATE glm::glm)
  vantrel_warnings(vantrel_std_pch)
  target_precompile_headers(vantrel_std_pch PRIVATE <algorithm> <array> <cmath> <cstdint> <functional> <map>
    <memory> <optional> <span> <string> <string_view> <unordered_map> <vector> <glm/glm.hpp>
    <glm/gtc/quaternion.hpp>)
  vantrel_pch_guard(vantrel_std_pch)
endif()
function(vantrel_std_pch target)
  if(TARGET vantrel_std_pch)
    target_precompile_headers(${target} REUSE_FROM vantrel_std_pch)
  endif()
endfunction()

file(GLOB_RECURSE VANTREL_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.cpp)
add_library(vantrel_platform STATIC ${VANTREL_PLATFORM_SOURCES})
target_link_libraries(vantrel_platform PUBLIC vantrel_platform_api
  PRIVATE PkgConfig::BULLET PkgConfig::GLES)
# Natively SDL and OpenAL are loaded when first called (src/platform/window/SdlLibrary.cpp,
# src/platform/audio/OpenAlLibrary.cpp): only their headers here.
if(EMSCRIPTEN)
  target_link_libraries(vantrel_platform PRIVATE SDL2::SDL2 OpenAL::OpenAL)
else()
  target_include_directories(vantrel_platform SYSTEM PRIVATE $<TARGET_PROPERTY:OpenAL::OpenAL,INTERFACE_INCLUDE_DIRECTORIES>)
  target_include_directories(vantrel_platform SYSTEM PRIVATE $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(vantrel_platform PRIVATE $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_COMPILE_DEFINITIONS>)
endif()
vantrel_warnings(vantrel_platform)
vantrel_std_pch(vantrel_platform)
# The analytics client names its version in every event and sends with libcurl (fetch in the browser).
target_compile_definitions(vantrel_platform PRIVATE VANTREL_VERSION="${PROJECT_VERSION}")
# ... and its build: the commit it was configured from (on one source, so a new commit rebuilds one file).
execute_process(COMMAND git rev-parse --short=12 HEAD WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  OUTPUT_VARIABLE VANTREL_BUILD_ID OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT VANTREL_BUILD_ID)
  set(VANTREL_BUILD_ID "unknown")
endif()
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/platform/analytics/TrackerProtocol.cpp
  PROPERTIES COMPILE_DEFINITIONS VANTREL_BUILD="${VANTREL_BUILD_ID}")
# libcurl is loaded when a collector is set (CurlSender.cpp), so only its headers are needed here.
if(NOT EMSCRIPTEN)
  target_include_directories(vantrel_platform SYSTEM PRIVATE
    $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(vantrel_platform PRIVATE ${CMAKE_DL_LIBS})
endif()

# vantrel_layer(NAME [TARGET name] [EXCLUDE files...] DEPENDS lower layer): an object library of
# src/NAME/**.cpp, called vantrel_NAME unless TARGET names it.
function(vantrel_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TARGET" "EXCLUDE;DEPENDS")
  set(target vantrel_${name})
  if(arg_TARGET)
    set(target ${arg_TARGET})
  endif()
  vantrel_layer_include(${name} root)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  if(arg_EXCLUDE)
    list(REMOVE_ITEM sources ${arg_EXCLUDE})
  endif()
  add_library(${target} OBJECT ${sources})
  target_include_directories(${target} PUBLIC "${root}")
  target_link_libraries(${target} PUBLIC vantrel_platform_api ${arg_DEPENDS})
  vantrel_warnings(${target})
  vantrel_std_pch(${target})
endfunction()

# The rules of the level files (reader and writer, solver, grader, generator): the standard library
# only, so the level tools, the browser's level editor and the game share one copy of the rules. They
# live in src/levels but form a library of their own, below the game's levels layer, that sees nothing
# but its own folder.
set(VANTREL_LEVEL_RULES_SOURCES
  src/levels/LevelDaily.cpp
  src/levels/LevelDiagnosis.cpp
  src/levels/LevelDocument.cpp
  src/levels/LevelEquivalence.cpp
  src/levels/LevelErrors.cpp
  src/levels/LevelGenerator.cpp
  src/levels/LevelGrader.cpp
  src/levels/LevelGrid.cpp
  src/levels/LevelSolver.cpp
  src/levels/LevelStars.cpp
  src/levels/LevelSymmetry.cpp
  src/levels/LevelVerdict.cpp)
list(TRANSFORM VANTREL_LEVEL_RULES_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/")
vantrel_layer_include(levels levels_root)
add_library(vantrel_level_rules STATIC ${VANTREL_LEVEL_RULES_SOURCES})
target_include_directories(vantrel_level_rules PUBLIC "${levels_root}")
if(TARGET vantrel_web_std)
  target_link_libraries(vantrel_level_rules PUBLIC vantrel_web_std)
endif()
vantrel_warnings(vantrel_level_rules)

vantrel_layer(core)
vantrel_layer(presentation DEPENDS vantrel_core)
vantrel_layer(levels EXCLUDE ${VANTREL_LEVEL_RULES_SOURCES} DEPENDS vantrel_presentation vantrel_level_rules)
vantrel_layer(input DEPENDS vantrel_levels)
vantrel_layer(effects DEPENDS vantrel_input)
vantrel_layer(field DEPENDS vantrel_effects)
vantrel_layer(toolkit DEPENDS vantrel_field)
vantrel_layer(devtools DEPENDS vantrel_toolkit)
# The game layer's own library; vantrel_game is the name of the whole.
vantrel_layer(game TARGET vantrel_gameflow DEPENDS vantrel_devtools)

# The whole game as one archive, for app/, tools/, tests/ and bench/. Link it as a whole archive:
# components register themselves from static initialisers in their own files.
add_library(vantrel_game STATIC)
target_link_libraries(vantrel_game PUBLIC vantrel_core vantrel_presentation vantrel_level_rules vantrel_levels
  vantrel_input vantrel_effects vantrel_field vantrel_toolkit vantrel_devtools vantrel_gameflow
  "$<LINK_LIBRARY:WHOLE_ARCHIVE,vantrel_platform>")

# The app layer: what the executables (vantrel, the browser page), tests and benchmarks share on top of
# the game: the headless driver, the script runner, the report and the command line. The executables'
# own entry points stay out of it.
vantrel_layer_include(app app_root)
add_library(vantrel_app STATIC
  ${CMAKE_SOURCE_DIR}/app/CommandLine.cpp
  ${CMAKE_SOURCE_DIR}/app/HeadlessDriver.cpp
  ${CMAKE_SOURCE_DIR}/app/Report.cpp
  ${CMAKE_SOURCE_DIR}/app/ScriptRunner.cpp)
target_include_directories(vantrel_app PUBLIC "${app_root}")
target_link_libraries(vantrel_app PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,vantrel_game>")
vantrel_warnings(vantrel_app)
vantrel_std_pch(vantrel_app)

# vantrel_link_layer(TARGET LAYER): links TARGET with LAYER and every layer below it, and nothing above,
# for the programs that test one layer (tests/LAYER, the fuzz targets). The layers' object files are
# linked as they are, so every component of them registers itself; "app" is the whole game.
set(VANTREL_LAYER_STACK platform core presentation levels input effects field toolkit devtools game app)
function(vantrel_link_layer target layer)
  if(NOT layer IN_LIST VANTREL_LAYER_STACK)
    message(FATAL_ERROR "vantrel_link_layer: '${layer}' is not a layer (${VANTREL_LAYER_STACK})")
  endif()
  if(layer STREQUAL "app")
    target_link_libraries(${target} PRIVATE vantrel_app "$<LINK_LIBRARY:WHOLE_ARCHIVE,vantrel_game>")
    return()
  endif()
  set(libraries "")
  foreach(below ${VANTREL_LAYER_STACK})
    if(below STREQUAL "levels")
      list(APPEND libraries vantrel_level_rules vantrel_levels)
    elseif(below STREQUAL "game")
      list(APPEND libraries vantrel_gameflow)
    elseif(NOT below STREQUAL "platform")
      list(APPEND libraries vantrel_${below})
    endif()
    if(below STREQUAL layer)
      break()
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${libraries} "$<LINK_LIBRARY:WHOLE_ARCHIVE,vantrel_platform>")
endfunction()
