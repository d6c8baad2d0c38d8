# CPack runs this on the staged files before it packs them: the byte-compiled caches that the
# install made belong to no package (Debian's postinst compiles for the interpreters there are).
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
  return()  # never glob from the file system's root
endif()
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry ${entries})
  get_filename_component(name "${entry}" NAME)
  if(name STREQUAL "__pycache__" AND IS_DIRECTORY "${entry}")
    file(REMOVE_RECURSE "${entry}")
  endif()
endforeach()
