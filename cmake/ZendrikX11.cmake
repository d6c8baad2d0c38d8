# The X11 presenter's libraries: XCB with MIT-SHM and the ICCCM helpers, xkbcommon for the
# keyboard. ZENDRIK_X11 chooses: ON requires them, OFF leaves the presenter out (a DISPLAY
# then gives no desktop), AUTO takes them when they are there and says which it chose.
# Sets ZENDRIK_HAVE_X11 and, when true, the imported target PkgConfig::ZENDRIK_XCB.
string(TOUPPER "${ZENDRIK_X11}" zendrik_x11)
if(NOT zendrik_x11 MATCHES "^(AUTO|ON|OFF)$")
  message(FATAL_ERROR "ZENDRIK_X11 must be AUTO, ON or OFF, not \"${ZENDRIK_X11}\"")
endif()
set(zendrik_xcb_modules xcb xcb-shm xcb-icccm xcb-xkb xkbcommon xkbcommon-x11)
set(ZENDRIK_HAVE_X11 OFF)
if(zendrik_x11 STREQUAL "OFF")
  message(STATUS "X11 presenter: off (ZENDRIK_X11=OFF)")
else()
  if(zendrik_x11 STREQUAL "ON")
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ZENDRIK_XCB REQUIRED IMPORTED_TARGET GLOBAL ${zendrik_xcb_modules})
  else()
    find_package(PkgConfig)
    if(PkgConfig_FOUND)
      pkg_check_modules(ZENDRIK_XCB QUIET IMPORTED_TARGET GLOBAL ${zendrik_xcb_modules})
    endif()
  endif()
  if(TARGET PkgConfig::ZENDRIK_XCB)
    set(ZENDRIK_HAVE_X11 ON)
    message(STATUS "X11 presenter: on (ZENDRIK_X11=${zendrik_x11})")
  elseif(NOT PkgConfig_FOUND)
    message(STATUS "X11 presenter: off (ZENDRIK_X11=AUTO and pkg-config, which finds XCB, is missing); "
      "ZENDRIK_X11=ON makes this an error")
  else()
    list(JOIN zendrik_xcb_modules ", " zendrik_xcb_list)
    message(STATUS "X11 presenter: off (ZENDRIK_X11=AUTO and one of ${zendrik_xcb_list} is missing); "
      "ZENDRIK_X11=ON makes this an error")
  endif()
endif()
