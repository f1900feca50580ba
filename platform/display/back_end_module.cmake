# wirebox_back_end_module(NAME SOURCES ...): NAME.so, the module of one display back end, built
# beside the programs and installed beside them. Its names stay its own but for its maker,
# wirebox_NAME_display; what it needs of the platform comes from the program that loads it.
set(in_module "$<STREQUAL:$<TARGET_PROPERTY:TYPE>,MODULE_LIBRARY>")
set(module_exports ${CMAKE_CURRENT_LIST_DIR}/module_exports.map)
function(wirebox_back_end_module name)
  add_library(wirebox_${name}_module MODULE ${ARGN})
  target_include_directories(wirebox_${name}_module PRIVATE ${PROJECT_SOURCE_DIR}/platform)
  set_target_properties(wirebox_${name}_module PROPERTIES
                        OUTPUT_NAME ${name} PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${WIREBOX_BUILT_MODULES}
                        LINK_DEPENDS ${module_exports})
  target_link_options(wirebox_${name}_module PRIVATE "LINKER:--version-script=${module_exports}")
  install(TARGETS wirebox_${name}_module LIBRARY DESTINATION ${WIREBOX_MODULE_DIR})
  # The program's maker of this display loads the module.
  set(back_end ${name})
  set(maker ${PROJECT_BINARY_DIR}/platform/display/load_${name}_display.cpp)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/load_module.cpp.in ${maker} @ONLY)
  target_sources(wirebox_platform PRIVATE ${maker})
  # Every program can open every back end, so a program is built with its modules.
  set_property(GLOBAL APPEND PROPERTY WIREBOX_MODULES wirebox_${name}_module)
endfunction()
