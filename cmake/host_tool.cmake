# wirebox_host_tool(NAME SOURCE_DIR): for a cross build, the tool NAME of the CMake project in
# SOURCE_DIR, built with the build machine's own compiler, as an executable NAME that commands
# run. Its own build runs every time and decides what is out of date.
include(ExternalProject)

function(wirebox_host_tool name source_dir)
  # Named after its source folder too: a tool whose sources moved gets a build of its own
  # rather than a cache that names the old folder and stops the build.
  string(MD5 source_key "${source_dir}")
  string(SUBSTRING "${source_key}" 0 8 source_key)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-host-${source_key})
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
