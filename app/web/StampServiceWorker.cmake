# Writes site/sw.js from web/sw.js: the build's version (a digest of every file the page downloads) and
# the list of those files. Run with -DSITE=<site folder> -DTEMPLATE=<web/sw.js> after the site is copied.
file(GLOB_RECURSE files RELATIVE "${SITE}" "${SITE}/*")
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(digests "")
set(list "[\"./\"")
foreach(f ${files})
  file(SHA256 "${SITE}/${f}" digest)
  string(APPEND digests "${f}:${digest}\n")
  # A language's own font and catalogue are kept when that language first fetches them, not by every
  # player; so is the level editor (its page, module, texts and copy of the shipped set), when a designer
  # first opens it.
  if(NOT f MATCHES "^(fonts/lang-|locale/|editor)|^levels\\.(js|wasm)$")
    string(APPEND list ", \"${f}\"")
  endif()
endforeach()
string(APPEND list "]")
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 version)
file(READ "${TEMPLATE}" text)
string(REPLACE "@VERSION@" "${version}" text "${text}")
string(REPLACE "@FILES@" "${list}" text "${text}")
file(WRITE "${SITE}/sw.js" "${text}")
