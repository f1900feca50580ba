# Finding what the build needs, and when it is missing, saying what to install: the Debian package,
# and the name it goes by elsewhere.

# Stops the configure for `what`, which `debian` installs (`usual` elsewhere).
function(wirebox_missing what debian usual)
  message(FATAL_ERROR "${what} was not found: install ${debian} (sudo apt-get install ${debian}) "
                      "on Debian or Ubuntu, or ${usual} elsewhere.")
endfunction()

# wirebox_require_package(NAME DEBIAN USUAL [ARGS...]): find_package(NAME ARGS...), required.
macro(wirebox_require_package name debian usual)
  find_package(${name} ${ARGN})
  if(NOT ${name}_FOUND)
    wirebox_missing("${name}" "${debian}" "${usual}")
  endif()
endmacro()

# wirebox_require_program(VARIABLE NAME DEBIAN USUAL): find_program(VARIABLE NAME), required.
macro(wirebox_require_program variable name debian usual)
  find_program(${variable} ${name})
  if(NOT ${variable})
    wirebox_missing("The program ${name}" "${debian}" "${usual}")
  endif()
endmacro()

# wirebox_require_module(PREFIX MODULE DEBIAN USUAL): the pkg-config module as PkgConfig::PREFIX.
macro(wirebox_require_module prefix module debian usual)
  pkg_check_modules(${prefix} IMPORTED_TARGET ${module})
  if(NOT ${prefix}_FOUND)
    wirebox_missing("The pkg-config module ${module}" "${debian}" "${usual}")
  endif()
endmacro()
