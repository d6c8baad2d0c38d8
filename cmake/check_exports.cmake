# Compares the dynamic symbols a shared library defines with the list kept beside its sources
# (demangled, sorted, one a line), or rewrites that list:
#   cmake -DLIBRARY=<file> -DLIST=<exports.txt> [-DUPDATE=ON] -P check_exports.cmake
# The build's update_exports target runs it with UPDATE=ON for every platform library.
execute_process(COMMAND nm -D --defined-only -C ${LIBRARY}
  OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm cannot read ${LIBRARY}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(built "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>"; weak and strong alike: both are surface. What a sanitizer adds
  # (ASan's indicator beside each exported variable, say) is its own, not the library's, and
  # so are the linker's section markers, which it exports only for some libraries.
  if(line MATCHES "^[0-9a-f]+ [A-Za-z] (.+)$")
    set(symbol "${CMAKE_MATCH_1}")
    if(NOT symbol MATCHES "^(__odr_asan|__asan_|__tsan_|__ubsan_|__sanitizer_|__sancov_)"
       AND NOT symbol MATCHES "^(__bss_start|_edata|_end)$")
      list(APPEND built "${symbol}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES built)
list(SORT built)

get_filename_component(name ${LIBRARY} NAME)
if(UPDATE)
  list(JOIN built "\n" text)
  file(WRITE ${LIST} "${text}\n")
  list(LENGTH built count)
  message(STATUS "${LIST}: ${count} symbols of ${name}")
  return()
endif()

set(kept "")
if(EXISTS ${LIST})
  file(STRINGS ${LIST} kept)
endif()
set(new ${built})
list(REMOVE_ITEM new ${kept})
set(missing ${kept})
list(REMOVE_ITEM missing ${built})
if(new OR missing)
  set(report "${name} does not export what ${LIST} lists.")
  foreach(symbol IN LISTS new)
    string(APPEND report "\n  new:     ${symbol}")
  endforeach()
  foreach(symbol IN LISTS missing)
    string(APPEND report "\n  missing: ${symbol}")
  endforeach()
  string(APPEND report "\nA symbol that should not be public needs no export macro (or a private header);"
    " a change to the public surface is recorded with\n  cmake --build <build tree> --target update_exports\n"
    "and the list's diff is read and committed with the change.")
  message(FATAL_ERROR "${report}")
endif()
list(LENGTH built count)
message(STATUS "${name}: the ${count} symbols of ${LIST}")
