# The Debian packages, one per install component, from one cpack run.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${mirolan_components})
set(CPACK_PACKAGE_NAME mirolan-loader)
set(CPACK_PACKAGE_VENDOR "The Mirolan Loader developers")
set(CPACK_PACKAGE_CONTACT "The Mirolan Loader developers <loader@mirolan.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# xz, as dpkg-deb's own default: no time stamp in the compressed stream.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(about "Mirolan Loader sends memory images (Intel HEX, S-record or binary files) into a
measuring device over a serial line, and downloads the device's measurement
files.")
foreach(component IN LISTS mirolan_components)
  string(TOUPPER ${component} COMPONENT)
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME ${mirolan_package_${component}})
  # dpkg-shlibdeps works out each package's libraries from its program.
  set(CPACK_DEBIAN_${COMPONENT}_PACKAGE_SHLIBDEPS ON)
endforeach()
set(CPACK_DEBIAN_CLI_DESCRIPTION "serial-port file loader for measuring devices (command line)
${about}
.
This package holds mirolan-cli, the transfers from scripts and terminals with
the settings the window has saved. It needs no display and no GTK, so that a
production line or a headless test rack can use it alone.")
set(CPACK_DEBIAN_LOADER_DESCRIPTION "serial-port file loader for measuring devices (window)
${about}
.
This package holds mirolan-loader, a small window for uploads into the
E-memories and the bootloaders, and for choosing and downloading data files.")
set(CPACK_DEBIAN_DEVSIM_DESCRIPTION "simulated measuring device for Mirolan Loader
${about}
.
This package holds mirolan-devsim, a simulated device on a pseudo-terminal, to
try mirolan-loader and mirolan-cli without hardware and to test them.")
# The window shares the command line's settings and documentation, but runs without it.
set(CPACK_DEBIAN_LOADER_PACKAGE_RECOMMENDS "mirolan-cli (= ${PROJECT_VERSION})")

# Each package the same, byte for byte, whenever this commit is packed (cmake/SourceDateEpoch.cmake).
set(CPACK_MIROLAN_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake)
include(CPack)
