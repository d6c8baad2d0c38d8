# Lays out the wheel's tree: the package with its extension, and in automation/libs the server,
# its class table and the platform libraries under their sonames, every run path relative to
# the file ($ORIGIN), so the tree works wherever pip puts it.
# Debug sections are stripped (STRIP, when given): a user's venv has no use for them.
#   cmake -D STAGE=<folder> -D PACKAGE=<build>/lib/python/automation -D LIBRARIES=<a>|<b>|... [-D STRIP=<strip>] -P stage.cmake
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/automation/libs)
# The package with its sub-packages (automation/serial/...), without bytecode caches.
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${PACKAGE} ${PACKAGE}/*)
foreach(source ${sources})
  if(source MATCHES "(^|/)__pycache__/")
    continue()
  endif()
  get_filename_component(folder ${STAGE}/automation/${source} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${PACKAGE}/${source} ${STAGE}/automation/${source})
endforeach()
file(RPATH_SET FILE ${STAGE}/automation/_native.abi3.so NEW_RPATH "$ORIGIN/libs")
set(shared ${STAGE}/automation/_native.abi3.so)

string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")
foreach(library ${LIBRARIES})
  get_filename_component(name ${library} NAME)
  string(REGEX REPLACE "^(.*\\.so\\.[0-9]+)\\..*$" "\\1" name ${name})  # libzbase.so.1.3.0 -> libzbase.so.1
  file(COPY_FILE ${library} ${STAGE}/automation/libs/${name})
  if(name MATCHES "\\.so(\\.[0-9]+)?$")
    file(RPATH_SET FILE ${STAGE}/automation/libs/${name} NEW_RPATH "$ORIGIN")
    list(APPEND shared ${STAGE}/automation/libs/${name})
  endif()
endforeach()
if(STRIP)
  execute_process(COMMAND ${STRIP} --strip-debug ${shared} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot strip the wheel's libraries")
  endif()
endif()
