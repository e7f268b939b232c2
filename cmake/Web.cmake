# Dependencies of the browser build (emscripten). SDL2 and Bullet come from a prefix built for the web
# by scripts/build-web; the header-only libraries are Debian's, reached through a folder of their own
# because emscripten never searches the system include folder. The targets carry the same names as the
# native ones, so the rest of the build does not know which one it is in.
set(VANTREL_WEB_PREFIX "$ENV{HOME}/.cache/vantrel-web/sysroot-lean5" CACHE PATH
  "Install prefix of SDL2 and Bullet built for the web (scripts/build-web prepares it)")
# -Oz makes the smallest download with no start-up cost measured against -O2. Files clang 14 cannot
# optimise for speed are listed in app/web/WebPage.cmake.
set(VANTREL_WEB_OPT "-Oz" CACHE STRING "Optimisation flag of the browser build (-Oz, -Os, -O2)")
set(CMAKE_C_FLAGS_RELEASE "${VANTREL_WEB_OPT} -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "${VANTREL_WEB_OPT} -DNDEBUG")
# The browser build catches no exception (emscripten's runtime aborts on a throw), so none is
# built: a failed check in a library aborts as it would anyway, without the code that makes the
# exception object and its message.
string(APPEND CMAKE_CXX_FLAGS " -fno-exceptions")
# libc++'s compact std::function: a table of two plain functions per stored type instead of a class
# with seven virtual ones, and none at all for a small lambda that copies as bytes. The game stores
# several hundred kinds of callable; every part of the page is compiled with it and libc++'s own
# archive passes no std::function across its interface, so the layouts never meet.
string(APPEND CMAKE_CXX_FLAGS " -D_LIBCPP_ABI_OPTIMIZED_FUNCTION")
# The smallest build is optimised across the whole game at link time (about 2 % of the wasm; the
# link takes a minute longer).
if(VANTREL_WEB_OPT STREQUAL "-Oz")
  string(APPEND CMAKE_C_FLAGS_RELEASE " -flto")
  string(APPEND CMAKE_CXX_FLAGS_RELEASE " -flto")
  string(APPEND CMAKE_EXE_LINKER_FLAGS_RELEASE " -flto")
endif()
set(CMAKE_EXE_LINKER_FLAGS_RELEASE "${VANTREL_WEB_OPT}")
set(VANTREL_TESTS OFF CACHE BOOL "Build the test suites" FORCE)
set(VANTREL_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)

if(NOT EXISTS "${VANTREL_WEB_PREFIX}/lib/libSDL2.a" OR NOT EXISTS "${VANTREL_WEB_PREFIX}/lib/libBulletDynamics.a")
  message(FATAL_ERROR "No SDL2/Bullet built for the web in ${VANTREL_WEB_PREFIX}: run scripts/build-web")
endif()

# wasm-ld takes the GNU spelling; emscripten's platform file does not declare it.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

set(VANTREL_WEB_INCLUDE "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${VANTREL_WEB_INCLUDE}")
foreach(header glm/glm.hpp nlohmann/json.hpp stb/stb_image_write.h)
  get_filename_component(dir "${header}" DIRECTORY)
  find_path(VANTREL_WEB_${dir}_ROOT "${header}" PATHS /usr/include /usr/local/include
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT VANTREL_WEB_${dir}_ROOT)
    message(FATAL_ERROR "${header} not found (install libglm-dev nlohmann-json3-dev libstb-dev)")
  endif()
  file(CREATE_LINK "${VANTREL_WEB_${dir}_ROOT}/${dir}" "${VANTREL_WEB_INCLUDE}/${dir}" SYMBOLIC)
endforeach()
# Standard headers that libc++ 13 lacks, in a folder of their own so that code linking nothing else
# (the level rules) gets them too: coroutines live only under experimental/, and there is no
# floating-point to_chars/from_chars.
set(VANTREL_WEB_STD "${CMAKE_BINARY_DIR}/web-std")
file(MAKE_DIRECTORY "${VANTREL_WEB_STD}")
file(WRITE "${VANTREL_WEB_STD}/coroutine"
  "#pragma once\n#include \"${CMAKE_SOURCE_DIR}/src/platform/compat/Coroutine.h\"\n")
file(WRITE "${VANTREL_WEB_STD}/charconv"
  "#pragma once\n#include_next <charconv>\n#include \"${CMAKE_SOURCE_DIR}/src/platform/compat/CharConv.h\"\n")
add_library(vantrel_web_std INTERFACE)
target_include_directories(vantrel_web_std SYSTEM INTERFACE "${VANTREL_WEB_STD}")
set(STB_INCLUDE_DIR "${VANTREL_WEB_INCLUDE}/stb")

add_library(glm::glm INTERFACE IMPORTED GLOBAL)
target_include_directories(glm::glm SYSTEM INTERFACE "${VANTREL_WEB_INCLUDE}" "${VANTREL_WEB_STD}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${VANTREL_WEB_INCLUDE}" "${VANTREL_WEB_STD}")

add_library(SDL2::SDL2 STATIC IMPORTED GLOBAL)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION "${VANTREL_WEB_PREFIX}/lib/libSDL2.a")
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE "${VANTREL_WEB_PREFIX}/include/SDL2")

add_library(PkgConfig::BULLET INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${VANTREL_WEB_PREFIX}/include/bullet")
target_link_libraries(PkgConfig::BULLET INTERFACE
  "${VANTREL_WEB_PREFIX}/lib/libBulletDynamics.a"
  "${VANTREL_WEB_PREFIX}/lib/libBulletCollision.a"
  "${VANTREL_WEB_PREFIX}/lib/libLinearMath.a")

# OpenAL runs on WebAudio inside emscripten's runtime; GL ES 3 is WebGL 2 with emscripten's headers.
add_library(OpenAL::OpenAL INTERFACE IMPORTED GLOBAL)
target_link_options(OpenAL::OpenAL INTERFACE "-lopenal")
add_library(PkgConfig::GLES INTERFACE IMPORTED GLOBAL)
# WebGL 2 alone covers what the renderer draws with: the context enables no extension it would
# otherwise ask for one by one at start (each getExtension is a round trip to the GPU process).
target_link_options(PkgConfig::GLES INTERFACE "-sMIN_WEBGL_VERSION=2" "-sMAX_WEBGL_VERSION=2"
  "-sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0" "-sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0")

find_file(VANTREL_FONT_FILE DejaVuSans-Bold.ttf PATHS /usr/share/fonts/truetype/dejavu
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

# The page: built after everything else is defined.
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL include "${CMAKE_SOURCE_DIR}/app/web/WebPage.cmake")
