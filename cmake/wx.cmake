# wx-config gives flags, not a target: wrap them in an INTERFACE target of our own.
find_program(WX_CONFIG wx-config REQUIRED)

function(mirolan_wx_target name libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs} OUTPUT_VARIABLE cxx
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs} OUTPUT_VARIABLE ld
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(cxx UNIX_COMMAND "${cxx}")
  separate_arguments(ld UNIX_COMMAND "${ld}")
  add_library(${name} INTERFACE)
  foreach(flag IN LISTS cxx)
    if(flag MATCHES "^-I(.*)")
      # System headers: their warnings are not ours to fix.
      target_include_directories(${name} SYSTEM INTERFACE ${CMAKE_MATCH_1})
    elseif(flag STREQUAL "-DwxUSE_GUI=0")
      # Set privately by console targets (mirolan_console), so that GUI targets linking the core
      # library do not inherit it.
    elseif(flag MATCHES "^-D(.*)")
      target_compile_definitions(${name} INTERFACE ${CMAKE_MATCH_1})
    else()
      target_compile_options(${name} INTERFACE ${flag})
    endif()
  endforeach()
  target_link_libraries(${name} INTERFACE ${ld})
endfunction()

# A target that needs no display: compiled against the base library only.
function(mirolan_console target)
  target_compile_definitions(${target} PRIVATE wxUSE_GUI=0)
endfunction()
