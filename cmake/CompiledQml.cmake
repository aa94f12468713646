# lucivo_add_compiled_qml(TARGET RESOURCES qrc... [LINKED_RESOURCES qrc...])
# adds the RESOURCES files to TARGET with their QML compiled ahead of time, so
# that start-up loads compiled units instead of compiling the files.
# LINKED_RESOURCES are linked into TARGET already (by a library); their QML
# is compiled too where the Qt allows it apart from the resource (Qt 6).
# Qt 5: the Qt Quick Compiler's resources. Qt 6: qmlcachegen on every QML
# file the resource files list (under its resource path) and a loader that
# hands the engine the compiled unit for each path; the files themselves
# stay in the resources.
function(lucivo_add_compiled_qml target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "RESOURCES;LINKED_RESOURCES")
  if(LUCIVO_QT_MAJOR EQUAL 5)
    find_package(Qt5QuickCompiler REQUIRED)
    qtquick_compiler_add_resources(compiled_resources ${arg_RESOURCES})
    target_sources(${target} PRIVATE ${compiled_resources})
    return()
  endif()

  set(output_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_qmlcache)
  set(resource_paths "")
  set(compiled_units "")
  foreach(qrc IN LISTS arg_RESOURCES arg_LINKED_RESOURCES)
    get_filename_component(qrc_dir ${qrc} DIRECTORY)
    file(READ ${qrc} qrc_text)
    set(prefix "/")
    if(qrc_text MATCHES "<qresource prefix=\"([^\"]*)\"")
      set(prefix "${CMAKE_MATCH_1}/")
      string(REGEX REPLACE "//+" "/" prefix "${prefix}")
    endif()
    string(REGEX MATCHALL "<file[^>]*>[^<]+\\.qml</file>" entries "${qrc_text}")
    foreach(entry IN LISTS entries)
      string(REGEX MATCH "<file( alias=\"([^\"]+)\")?>([^<]+)</file>" parsed "${entry}")
      set(file_path ${CMAKE_MATCH_3})
      set(resource_name ${CMAKE_MATCH_2})
      if(NOT resource_name)
        set(resource_name ${file_path})
      endif()
      if(NOT IS_ABSOLUTE ${file_path})
        set(file_path ${qrc_dir}/${file_path})
      endif()
      set(resource_path "${prefix}${resource_name}")
      string(MAKE_C_IDENTIFIER ${resource_name} unit_name)
      set(unit ${output_dir}/${unit_name}.cpp)
      add_custom_command(OUTPUT ${unit}
        COMMAND Qt6::qmlcachegen --resource-path ${resource_path} -o ${unit} ${file_path}
        DEPENDS ${file_path} Qt6::qmlcachegen
        COMMENT "Compiling ${resource_path}"
        VERBATIM)
      list(APPEND compiled_units ${unit})
      string(APPEND resource_paths "${resource_path}\n")
    endforeach()
  endforeach()

  # qmlcachegen writes a loader when the output's name ends so.
  set(loader ${output_dir}/${target}_qmlcache_loader.cpp)
  set(path_list ${output_dir}/resource_paths.rsp)
  file(CONFIGURE OUTPUT ${path_list} CONTENT "${resource_paths}")
  add_custom_command(OUTPUT ${loader}
    COMMAND Qt6::qmlcachegen --resource-name qmlcache_${target} -o ${loader} @${path_list}
    DEPENDS ${path_list} Qt6::qmlcachegen
    VERBATIM)
  target_sources(${target} PRIVATE ${arg_RESOURCES} ${compiled_units} ${loader})
  set_target_properties(${target} PROPERTIES AUTORCC ON)
endfunction()
