# CPack runs this on the staged files before it packs them: the byte-compiled caches that the
# install made belong to no package (Debian's postinst compiles for the interpreters there are).
file(GLOB_RECURSE caches LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*/__pycache__")
foreach(cache ${caches})
  if(IS_DIRECTORY "${cache}")
    file(REMOVE_RECURSE "${cache}")
  endif()
endforeach()
