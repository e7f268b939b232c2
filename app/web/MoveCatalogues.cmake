# Moves every catalogue in FROM but KEEP to TO (the page's package keeps one language, the page serves
# the others). Run with -DFROM=<folder> -DTO=<folder> -DKEEP=<file name>.
file(GLOB catalogues RELATIVE "${FROM}" "${FROM}/*.json")
foreach(name ${catalogues})
  if(NOT name STREQUAL KEEP)
    file(RENAME "${FROM}/${name}" "${TO}/${name}")
  endif()
endforeach()
