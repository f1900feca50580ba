# The Debian package: `cpack -G DEB` in the build directory. Its dependencies come from
# dpkg-shlibdeps reading the programs, not from a list kept by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wirebox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${WIREBOX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven demonstrations of computer graphics on a box")
# Debian shows these lines as they are written: each stays under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Five small programs for students and teachers of computer graphics, each
showing one geometric operation on a wireframe box on a 640 x 350, 16-colour
screen with two pages: cuberot turns a cube about three axes, boxgrow and
boxscale enlarge a box by 1.5 about its base line or a corner, boxfaces draws
a box from the front face chosen and fills its faces, and boxmove moves a box
in its frame. They are driven from the keyboard one key at a time and run in a
window, in a terminal or headless, saving every picture as a PNG file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install rules then see the package's own prefix, which the menu entries name.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${WIREBOX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(WIREBOX_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${WIREBOX_HOMEPAGE}")
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
