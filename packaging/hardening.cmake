# Debian's default hardening for what is packaged and run (fortified functions, stack protector,
# relro and bind-now; PIE is the compiler's default): the flags dpkg-buildflags gives, taken as
# debhelper takes them, before the build type's own, so -O3 -DNDEBUG stay.
option(WIREBOX_DEBIAN_BUILDFLAGS "Build with the hardening flags of dpkg-buildflags" OFF)
if(NOT WIREBOX_DEBIAN_BUILDFLAGS)
  return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  # Off Debian there is no such default; the build goes on with the compiler's own.
  message(WARNING "dpkg-buildflags was not found, so this build has only the compiler's default "
                  "hardening; on Debian or Ubuntu install dpkg-dev and configure again.")
  return()
endif()

# debian_buildflags(NAME VARIABLE...): NAME's flags put before what VARIABLE holds.
function(debian_buildflags name)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${name}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  foreach(variable IN LISTS ARGN)
    set(${variable} "${flags} ${${variable}}" PARENT_SCOPE)
  endforeach()
endfunction()

debian_buildflags(CFLAGS CMAKE_C_FLAGS)
debian_buildflags(CXXFLAGS CMAKE_CXX_FLAGS)
debian_buildflags(CPPFLAGS CMAKE_C_FLAGS CMAKE_CXX_FLAGS)
debian_buildflags(LDFLAGS CMAKE_EXE_LINKER_FLAGS CMAKE_SHARED_LINKER_FLAGS)
