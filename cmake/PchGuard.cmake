# A precompiled header is rebuilt when the content of a header it holds changes, not only its date.
#
# Ninja rebuilds on a newer date alone, and a package upgrade installs headers with their packaged
# (older) dates: the old PCH then stays, g++ silently compiles against the headers it saw before, and
# clang refuses every source that uses it ("has been modified since the precompiled header was built").
# So each PCH depends on a stamp that a step run by every build rewrites only when the hashed content of
# the headers the PCH includes has changed; ninja's restat leaves everything alone when it has not.
#
# vantrel_pch_guard(TARGET): for a target that owns a PCH (target_precompile_headers without REUSE_FROM);
# vantrel_pch_guards() at the end makes the step. Run as a script (cmake -P) this file is that step.

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set(VANTREL_PCH_GUARD_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

  # Records TARGET's PCH; vantrel_pch_guards() then makes the one step that checks every recorded PCH.
  function(vantrel_pch_guard target)
    get_target_property(binary ${target} BINARY_DIR)
    set_property(GLOBAL APPEND PROPERTY VANTREL_PCH_GUARD_TARGETS ${target})
    set_source_files_properties(${binary}/CMakeFiles/${target}.dir/cmake_pch.hxx.cxx TARGET_DIRECTORY ${target}
      PROPERTIES OBJECT_DEPENDS ${binary}/CMakeFiles/${target}.dir/pch-inputs.stamp)
  endfunction()

  # Once, at the end of the top-level CMakeLists.txt: one step for every PCH, run by every build.
  function(vantrel_pch_guards)
    get_property(targets GLOBAL PROPERTY VANTREL_PCH_GUARD_TARGETS)
    if(NOT targets)
      return()
    endif()
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
    set(check ${CMAKE_BINARY_DIR}/CMakeFiles/pch-inputs.check)  # never written, so the step always runs
    set(steps "")
    set(stamps "")
    foreach(target ${targets})
      get_target_property(binary ${target} BINARY_DIR)
      set(dir ${binary}/CMakeFiles/${target}.dir)
      list(APPEND stamps ${dir}/pch-inputs.stamp)
      list(APPEND steps COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} -DHEADER=${dir}/cmake_pch.hxx
        -DSTAMP=${dir}/pch-inputs.stamp -DLIST=${dir}/pch-inputs.list
        "-DINCLUDES=$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>"
        "-DDEFINES=$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>"
        "-DIMPLICIT=${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES}" "-DFLAGS=${flags}" -P ${VANTREL_PCH_GUARD_SCRIPT})
    endforeach()
    add_custom_command(OUTPUT ${check} BYPRODUCTS ${stamps} ${steps} VERBATIM)
    set_source_files_properties(${check} PROPERTIES SYMBOLIC TRUE)
    add_custom_target(vantrel_pch_inputs DEPENDS ${check})
    foreach(target ${targets})
      add_dependencies(${target} vantrel_pch_inputs)
    endforeach()
  endfunction()
  return()
endif()

cmake_policy(VERSION 3.25)

# The step: -DCOMPILER -DHEADER -DSTAMP -DLIST -DINCLUDES -DDEFINES -DIMPLICIT (lists joined with
# ';') -DFLAGS (the command line's flags, which can name include folders or macros headers test).
function(content_hash files out)
  set(all "")
  foreach(file ${files})
    if(EXISTS "${file}")
      file(SHA256 "${file}" hash)
    else()
      set(hash missing)
    endif()
    string(APPEND all "${file} ${hash}\n")
  endforeach()
  string(SHA256 total "${all}")
  set(${out} ${total} PARENT_SCOPE)
endfunction()

# The header does not exist until CMake has generated the build; nothing to guard before then.
if(NOT EXISTS "${HEADER}")
  return()
endif()

set(previous "")
if(EXISTS "${STAMP}")
  file(READ "${STAMP}" previous)
endif()
# The list of inputs is kept between builds: hashing a few hundred headers is quick, asking the compiler
# for them is not. It is asked again whenever the hash differs, as a changed header may include others.
if(EXISTS "${LIST}" AND NOT previous STREQUAL "")
  file(STRINGS "${LIST}" inputs)
  content_hash("${inputs}" current)
  if(current STREQUAL previous)
    return()
  endif()
endif()

separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(args ${flags} -std=c++20 -x c++-header -M "${HEADER}")
# As in the compile itself, the compiler's own folders keep their place: an -I for one of them would
# reorder the standard library's #include_next chain.
list(REMOVE_DUPLICATES INCLUDES)
foreach(dir ${INCLUDES})
  if(NOT dir IN_LIST IMPLICIT)
    list(APPEND args "-I${dir}")
  endif()
endforeach()
foreach(define ${DEFINES})
  list(APPEND args "-D${define}")
endforeach()
execute_process(COMMAND "${COMPILER}" ${args} OUTPUT_VARIABLE deps RESULT_VARIABLE result ERROR_QUIET)
if(NOT result EQUAL 0)
  # The compile of the PCH itself will say what is wrong; a fresh stamp makes sure it runs.
  string(RANDOM LENGTH 16 current)
  file(WRITE "${STAMP}" "${current}")
  return()
endif()
string(REPLACE "\\\n" " " deps "${deps}")
string(REGEX REPLACE "^[^:]*:" "" deps "${deps}")
string(REGEX REPLACE "[ \t\r\n]+" ";" deps "${deps}")
set(inputs "")
foreach(file ${deps})
  if(NOT file STREQUAL "" AND NOT file STREQUAL "${HEADER}")
    list(APPEND inputs "${file}")
  endif()
endforeach()
list(REMOVE_DUPLICATES inputs)
list(JOIN inputs "\n" lines)
file(WRITE "${LIST}" "${lines}\n")
content_hash("${inputs}" current)
if(NOT current STREQUAL previous)
  file(WRITE "${STAMP}" "${current}")
endif()
