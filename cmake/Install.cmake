# Where the programs and their desktop files go, and the Debian package made of them (cpack).

# The package's name, not the project's, names its documentation folder.
set(CMAKE_INSTALL_DOCDIR share/doc/mirolan-loader CACHE PATH "Documentation (share/doc/mirolan-loader)")
include(GNUInstallDirs)
# Whatever the umask of whoever builds: lintian wants 0755 folders.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(MIROLAN_APP_ID org.mirolan.Loader)
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(staged ${CMAKE_BINARY_DIR}/packaging)

set(programs mirolan-cli mirolan-devsim)
if(MIROLAN_GUI)
  list(PREPEND programs mirolan-loader)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cpack's) also drops the compiler's notes, as Debian's own packages do.
install(CODE "set(mirolan_strip \"${CMAKE_STRIP}\")
set(mirolan_programs \"${programs}\")
set(mirolan_bindir \"${CMAKE_INSTALL_BINDIR}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program IN LISTS mirolan_programs)
      execute_process(COMMAND ${mirolan_strip} --remove-section=.comment --remove-section=.note
                              $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${mirolan_bindir}/${program}
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
]])

# Manual pages and the changelog go in compressed, as Debian has them; gzip -n keeps the
# archive free of time stamps.
set(compressed)
foreach(page IN LISTS programs)
  configure_file(${packaging}/man/${page}.1.in ${staged}/man/${page}.1 @ONLY)
  list(APPEND compressed man/${page}.1)
endforeach()
configure_file(${packaging}/changelog ${staged}/changelog COPYONLY)
list(APPEND compressed changelog)
set(gzipped)
foreach(file IN LISTS compressed)
  add_custom_command(OUTPUT ${staged}/${file}.gz
                     COMMAND gzip -9nc ${staged}/${file} > ${staged}/${file}.gz
                     DEPENDS ${staged}/${file} VERBATIM)
  list(APPEND gzipped ${staged}/${file}.gz)
endforeach()
add_custom_target(mirolan_compressed_docs ALL DEPENDS ${gzipped})
list(FILTER gzipped INCLUDE REGEX "\\.1\\.gz$")
install(FILES ${gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${packaging}/bash-completion/mirolan-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${packaging}/copyright ${staged}/changelog.gz ${packaging}/doc/README.dialout
              ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${packaging}/doc/99-mirolan-loader.rules DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

if(MIROLAN_GUI)
  install(FILES ${packaging}/${MIROLAN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging}/${MIROLAN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  set(icons ${CMAKE_SOURCE_DIR}/resources/icons)
  install(FILES ${icons}/mirolan-loader.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${MIROLAN_APP_ID}.svg)
  foreach(size 16 32 48 128 256)
    install(FILES ${icons}/mirolan-loader-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${MIROLAN_APP_ID}.png)
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirolan-loader)
set(CPACK_PACKAGE_VENDOR "The Mirolan Loader developers")
set(CPACK_PACKAGE_CONTACT "The Mirolan Loader developers <loader@mirolan.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "serial-port file loader for measuring devices")
set(CPACK_PACKAGE_DESCRIPTION
    "Mirolan Loader sends memory images (Intel HEX, S-record or binary files) into a
measuring device over a serial line, and downloads the device's measurement
files. It comes as a small window (mirolan-loader), a command-line tool for
scripts (mirolan-cli) and a simulated device to try both without hardware
(mirolan-devsim).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps works out the libraries' packages from the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
