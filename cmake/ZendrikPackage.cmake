# The Debian package, made by CPack's DEB generator from an installed tree: cpack -G DEB in a
# build tree configured with CMAKE_INSTALL_PREFIX=/usr (the Debian layout; libraries under
# lib/<multiarch>/zendrik, found through each file's $ORIGIN run path).
#
# CPack rather than a debian/ folder: it packages the tree that CI has just built and tested
# (no second build, which dpkg-buildpackage would do), needs only dpkg-dev and fakeroot (no
# debhelper), and keeps the file list in one place, the install rules. What debhelper would
# add is done here: dependencies from dpkg-shlibdeps, stripped binaries, compressed manual
# pages and changelog, the copyright file, and byte-compilation in postinst.
set(ZENDRIK_PACKAGE_MAINTAINER "Zendrik developers <zendrik-dev@zendrik.invalid>")
string(TIMESTAMP ZENDRIK_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ZENDRIK_PYTHON_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/zendrik/python)
set(package_dir ${PROJECT_BINARY_DIR}/package)

# Debian's python3 reads .pth files in its dist-packages folder; a relative line there is taken
# from that folder, so the automation package stays beside the libraries it loads.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND ZENDRIK_PYTHON_CLIENT)
  file(RELATIVE_PATH python_from_site /usr/lib/python3/dist-packages ${ZENDRIK_PYTHON_DIR})
  file(WRITE ${package_dir}/zendrik.pth "${python_from_site}\n")
  install(FILES ${package_dir}/zendrik.pth DESTINATION lib/python3/dist-packages)
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/package/changelog ${package_dir}/changelog @ONLY)
add_custom_command(OUTPUT ${package_dir}/changelog.gz
  COMMAND sh -c "gzip -9n < '${package_dir}/changelog' > '${package_dir}/changelog.gz'"
  DEPENDS ${package_dir}/changelog VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${package_dir}/changelog.gz)
install(FILES ${package_dir}/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/package/copyright
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zendrik)
# The maintainer scripts only byte-compile the Python client, so a package without it has none.
set(package_scripts "")
if(ZENDRIK_PYTHON_CLIENT)
  foreach(script postinst prerm)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/package/${script} ${package_dir}/control/${script} @ONLY
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    list(APPEND package_scripts ${package_dir}/control/${script})
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zendrik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZENDRIK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "serial device automation for scripts, and a disc start program")
set(CPACK_PACKAGE_DESCRIPTION "Zendrik lets a script drive one serial (RS-232) device through an
in-process automation server, zendrik.so: open the port with stored parameters,
send and poll for what came back, change the parameters in a dialog, show
small message boxes and watch the traffic. Python scripts use it through the
automation package; C programs through the installed C interface
(zendrik-automation.pc, find_package(Zendrik)).
.
The package also holds the tools (register the library, map COM1..COM4 to
devices, a virtual device, a port monitor), the disc start program setup
(the command zendrik-setup), examples and manual pages.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
if(ZENDRIK_PYTHON_CLIENT)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3, fonts-liberation")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${package_scripts}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package/drop_bytecode.cmake)
set(CPACK_PACKAGE_DIRECTORY ${package_dir})
include(CPack)
