# lucivo_adapter_module(<module name> SOURCES ... [LIBRARIES ...] [OPEN_EXPORTS])
# builds "ZRDevice_<name>.so": a MODULE library without the "lib" prefix.
# It exports the nine module functions and nothing else, unless OPEN_EXPORTS
# (test modules that hand extra entry points to their tests).
function(lucivo_adapter_module name)
  cmake_parse_arguments(ARG "OPEN_EXPORTS" "" "SOURCES;LIBRARIES" ${ARGN})
  set(target ZRDevice_${name})
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ZRDevice_${name}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES})
  target_link_options(${target} PRIVATE -Wl,--no-undefined)
  if(NOT ARG_OPEN_EXPORTS)
    # Without the script, template instances of the C++ runtime leak out too.
    target_link_options(${target} PRIVATE
      -Wl,--version-script=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ModuleExports.map)
    set_property(TARGET ${target} APPEND PROPERTY
      LINK_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ModuleExports.map)
  endif()
endfunction()
