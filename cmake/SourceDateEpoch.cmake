# The time every file in the packages carries: SOURCE_DATE_EPOCH when the builder sets it (as
# Debian's do), else the last commit's, else the newest changelog entry's when there is no git.
# Read by cpack for each package, and by itself as a script that prints it:
#   cmake -DCPACK_MIROLAN_SOURCE_DIR=SRC -P cmake/SourceDateEpoch.cmake
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch)
  find_program(mirolan_git git)
  if(mirolan_git)
    execute_process(COMMAND ${mirolan_git} -C ${CPACK_MIROLAN_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    execute_process(COMMAND dpkg-parsechangelog -l ${CPACK_MIROLAN_SOURCE_DIR}/packaging/changelog
                            -STimestamp
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
  # cpack stamps every archive member with it.
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  message("$ENV{SOURCE_DATE_EPOCH}")
endif()
