# Writes the class table of a server library: the [ProgID] section its own registration
# writes, taken from a registration into a private, throw-away configuration folder (the
# user's registry is never touched).
#   cmake -D REGSVR=<zendrik-regsvr> -D LIBRARY=<server.so> -D OUTPUT=<server.classes> -D WORK=<folder> -P write_class_table.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${WORK} ${REGSVR} -s ${LIBRARY}
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot register ${LIBRARY} to read its classes")
endif()
file(STRINGS ${WORK}/zendrik/registry lines)
get_filename_component(name ${LIBRARY} NAME)
set(table "; The classes ${name} serves (from its own registration), for creation without the registry.\n[ProgID]\n")
set(inside FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^\\[")
    string(TOLOWER "${line}" section)
    set(inside FALSE)
    if(section STREQUAL "[progid]")
      set(inside TRUE)
    endif()
  elseif(inside AND line MATCHES "^[^;].*=\\{")
    string(APPEND table "${line}\n")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(WRITE ${OUTPUT}.new "${table}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
