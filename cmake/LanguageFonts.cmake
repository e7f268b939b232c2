# The fonts of the languages whose letters the UI font's Latin-1 bakes do not hold, cut down when the
# game is built to the characters of that language's catalogue (and Latin-1, for names and numbers),
# so a language costs only its own glyphs and loads only when it is shown.
find_program(VANTREL_HB_SUBSET hb-subset)
find_file(VANTREL_CJK_FONT NotoSansCJK-Bold.ttc PATHS /usr/share/fonts/opentype/noto NO_DEFAULT_PATH
  NO_CMAKE_FIND_ROOT_PATH)

set(VANTREL_LANGUAGE_FONTS "")
# Natively beside the other assets; in the browser next to the page, outside the package every visit
# downloads, so the page fetches a language's font only when that language is shown.
if(EMSCRIPTEN)
  set(VANTREL_LANGUAGE_FONTS_DIR ${CMAKE_BINARY_DIR}/site/fonts)
else()
  set(VANTREL_LANGUAGE_FONTS_DIR ${VANTREL_ASSETS_OUT}/fonts)
endif()
if(NOT VANTREL_HB_SUBSET OR NOT VANTREL_FONT_FILE)
  message(STATUS "hb-subset or the UI font not found: Turkish, Russian, Arabic, Japanese, Korean and Chinese "
                 "text will not draw (apt-get install libharfbuzz-bin fonts-noto-cjk)")
  return()
endif()

set(latin "--unicodes+=20-7E,A0-FF,2013,2014,2022,2026")
# code  source font  face  extra characters, one entry a language
set(entries
  "tr|${VANTREL_FONT_FILE}|0|"
  "ru|${VANTREL_FONT_FILE}|0|"
  "ar|${VANTREL_FONT_FILE}|0|0660-066C,FE70-FEFF")
if(VANTREL_CJK_FONT)
  # The collection's faces: 0 Japanese, 1 Korean, 2 Simplified Chinese.
  list(APPEND entries "ja|${VANTREL_CJK_FONT}|0|3000-303F,FF01-FF5E" "ko|${VANTREL_CJK_FONT}|1|"
       "zh|${VANTREL_CJK_FONT}|2|3000-303F,FF01-FF5E")
else()
  message(STATUS "NotoSansCJK-Bold.ttc not found: Japanese, Korean and Chinese text will not draw")
endif()

foreach(entry ${entries})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 code)
  list(GET parts 1 source)
  list(GET parts 2 face)
  list(LENGTH parts n)
  set(unicodes ${latin})
  if(n GREATER 3)
    list(GET parts 3 extra)
    if(extra)
      set(unicodes "${latin},${extra}")
    endif()
  endif()
  set(catalogue ${CMAKE_SOURCE_DIR}/assets/locale/${code}.json)
  set(out ${VANTREL_LANGUAGE_FONTS_DIR}/lang-${code}.ttf)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VANTREL_LANGUAGE_FONTS_DIR}
    COMMAND ${VANTREL_HB_SUBSET} --font-file=${source} --face-index=${face} --text-file=${catalogue} --no-hinting
            ${unicodes} --output-file=${out}
    DEPENDS ${catalogue} ${source}
    COMMENT "Cutting the ${code} font down to its catalogue")
  list(APPEND VANTREL_LANGUAGE_FONTS ${out})
endforeach()
add_custom_target(vantrel_language_fonts DEPENDS ${VANTREL_LANGUAGE_FONTS})
if(TARGET vantrel_assets)
  add_dependencies(vantrel_assets vantrel_language_fonts)
endif()
