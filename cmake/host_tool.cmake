# wirebox_host_tool(NAME SOURCE_DIR): for a cross build, the tool NAME of the CMake project in
# SOURCE_DIR, built with the build machine's own compiler, as an executable NAME that commands
# run. Its own build runs every time and decides what is out of date.
include(ExternalProject)

function(wirebox_host_tool name source_dir)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-host)
  ExternalProject_Add(host_${name}
    SOURCE_DIR ${source_dir}
    BINARY_DIR ${dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${dir}/${name})
  add_executable(${name} IMPORTED)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${dir}/${name})
  add_dependencies(${name} host_${name})
endfunction()
