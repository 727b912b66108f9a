# Where the programs and their files go, each into one of three install components, one Debian
# package each (cmake/Package.cmake): cli, loader (the window) and devsim.
include(GNUInstallDirs)
# Whatever the umask of whoever builds: lintian wants 0755 folders.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(MIROLAN_APP_ID org.mirolan.Loader)
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(staged ${CMAKE_BINARY_DIR}/packaging)
set(mirolan_components cli devsim)
set(mirolan_package_cli mirolan-cli)
set(mirolan_package_devsim mirolan-devsim)
if(MIROLAN_GUI)
  list(APPEND mirolan_components loader)
  set(mirolan_package_loader mirolan-loader)
endif()

# Manual pages and the changelog go in compressed, as Debian has them; gzip -n keeps the
# archive free of time stamps.
set(compressed changelog)
configure_file(${packaging}/changelog ${staged}/changelog COPYONLY)
foreach(component IN LISTS mirolan_components)
  set(page ${mirolan_package_${component}})
  configure_file(${packaging}/man/${page}.1.in ${staged}/man/${page}.1 @ONLY)
  list(APPEND compressed man/${page}.1)
endforeach()
set(gzipped)
foreach(file IN LISTS compressed)
  add_custom_command(OUTPUT ${staged}/${file}.gz
                     COMMAND gzip -9nc ${staged}/${file} > ${staged}/${file}.gz
                     DEPENDS ${staged}/${file} VERBATIM)
  list(APPEND gzipped ${staged}/${file}.gz)
endforeach()
add_custom_target(mirolan_compressed_docs ALL DEPENDS ${gzipped})

# Each package: its program (stripped of the compiler's notes too in a stripped install, as
# Debian's own are), its manual page, and the copyright and changelog Debian wants in its
# documentation folder.
foreach(component IN LISTS mirolan_components)
  set(program ${mirolan_package_${component}})
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}")
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"${installed}\" COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT ${component})
  install(FILES ${staged}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT ${component})
  install(FILES ${packaging}/copyright ${staged}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${program} COMPONENT ${component})
endforeach()

set(cli_doc ${CMAKE_INSTALL_DATADIR}/doc/mirolan-cli)
install(FILES ${packaging}/bash-completion/mirolan-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT cli)
install(FILES ${packaging}/README ${packaging}/doc/README.dialout DESTINATION ${cli_doc} COMPONENT cli)
install(FILES ${packaging}/doc/99-mirolan-loader.rules DESTINATION ${cli_doc}/examples COMPONENT cli)

if(MIROLAN_GUI)
  install(FILES ${packaging}/${MIROLAN_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT loader)
  install(FILES ${packaging}/${MIROLAN_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT loader)
  set(icons ${CMAKE_SOURCE_DIR}/resources/icons)
  install(FILES ${icons}/mirolan-loader.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${MIROLAN_APP_ID}.svg COMPONENT loader)
  foreach(size 16 32 48 128 256)
    install(FILES ${icons}/mirolan-loader-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${MIROLAN_APP_ID}.png COMPONENT loader)
  endforeach()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
