# Included by the install rules with ENTRY (the entry, its Exec= still <exec>), PROGRAM, BINDIR
# and DATADIR. The prefix is known only now (cmake --install --prefix, the package's /usr), and
# a menu must start the program without PATH, so the entry names it by its absolute path.

# Install scripts run under the oldest policies; this one is written for today's.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

if(IS_ABSOLUTE "${BINDIR}")
  set(program_path "${BINDIR}/${PROGRAM}")
else()
  set(program_path "${CMAKE_INSTALL_PREFIX}/${BINDIR}/${PROGRAM}")
endif()
# A relative prefix is taken from where the install runs, as the install itself takes it.
get_filename_component(program_path "${program_path}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
if(program_path MATCHES "[\n\r]")
  message(FATAL_ERROR "The install prefix \"${CMAKE_INSTALL_PREFIX}\" holds a line break, which "
                      "a menu entry cannot name: install into a folder whose name has none.")
endif()

# The desktop entry's quoting: reserved characters put the path in double quotes, inside which
# " ` $ and \ take a backslash; a field code's % is doubled; then the value's own escape of \.
set(exec "${program_path}")
if(exec MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")

file(READ "${ENTRY}" text)
string(REPLACE "<exec>" "${exec}" text "${text}")
# Written in place rather than copied from a file made here: an install through sudo must leave
# nothing of root's in the build.
set(folder "${DATADIR}/applications")
if(NOT IS_ABSOLUTE "${DATADIR}")
  set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
endif()
set(installed "$ENV{DESTDIR}${folder}/${PROGRAM}.desktop")
message(STATUS "Installing: ${installed}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${folder}")
file(WRITE "${installed}" "${text}")
file(CHMOD "${installed}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${installed}")
cmake_policy(POP)
