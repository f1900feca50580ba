# Included by the install rules and by the uninstall, with BUILD_DIR and RECORD_DIR (the folder
# under the prefix that is ours alone). A direct install leaves there, for its uninstall, the
# folders it made and each file it wrote with its SHA-256, so that a file changed since is known.
# A staged install (DESTDIR) leaves none: it becomes a package, whose manager removes it.

# Install scripts run under the oldest policies; this one is written for today's.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

get_filename_component(wirebox_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE
                       BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
set(wirebox_record "${RECORD_DIR}")
if(NOT IS_ABSOLUTE "${wirebox_record}")
  set(wirebox_record "${wirebox_prefix}/${wirebox_record}")
endif()
set(WIREBOX_FOLDERS_RECORD "${wirebox_record}/installed-folders")
set(WIREBOX_FILES_RECORD "${wirebox_record}/installed-files")

# wirebox_staged_install(STAGE): this install as it would be, under STAGE.
function(wirebox_staged_install stage)
  set(options --prefix "${wirebox_prefix}")
  if(CMAKE_INSTALL_CONFIG_NAME)
    list(APPEND options --config "${CMAKE_INSTALL_CONFIG_NAME}")
  endif()
  if(CMAKE_INSTALL_DO_STRIP)
    list(APPEND options --strip)
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
                          "${CMAKE_COMMAND}" --install "${BUILD_DIR}" ${options}
                  RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    file(REMOVE_RECURSE "${stage}")
    message(FATAL_ERROR "Installing into a scratch folder first failed (status ${status}).")
  endif()
endfunction()

# The folders this install makes: those of the staged install that are not there yet. Folders that
# are there already (bin/, share/applications/, the prefix itself) are shared or the user's.
function(wirebox_note_made_folders)
  string(RANDOM LENGTH 12 suffix)
  set(stage "/tmp/wirebox-install-${suffix}")
  if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
    set(stage "$ENV{TMPDIR}/wirebox-install-${suffix}")
  endif()
  wirebox_staged_install("${stage}")
  file(GLOB_RECURSE staged LIST_DIRECTORIES true "${stage}/*")
  set(made "")
  if(EXISTS "${WIREBOX_FOLDERS_RECORD}")
    file(STRINGS "${WIREBOX_FOLDERS_RECORD}" made ENCODING UTF-8)
  endif()
  string(LENGTH "${stage}" stage_length)
  foreach(path IN LISTS staged)
    if(IS_DIRECTORY "${path}")
      string(SUBSTRING "${path}" ${stage_length} -1 folder)
      if(NOT EXISTS "${folder}")
        list(APPEND made "${folder}")
      endif()
    endif()
  endforeach()
  file(REMOVE_RECURSE "${stage}")
  set(WIREBOX_MADE_FOLDERS "${made}" PARENT_SCOPE)
endfunction()

# The desktop reads its caches of menu entries and icons; those this prefix has are made again.
function(wirebox_refresh_desktop_caches)
  find_program(update_desktop_database update-desktop-database NO_CACHE)
  if(update_desktop_database AND IS_DIRECTORY "${wirebox_prefix}/share/applications")
    execute_process(COMMAND "${update_desktop_database}" -q "${wirebox_prefix}/share/applications")
  endif()
  # Only a cache that is already there: without one the desktop looks at the files themselves,
  # and a cache made here would go stale when others install icons by hand.
  set(icons "${wirebox_prefix}/share/icons/hicolor")
  find_program(gtk_update_icon_cache gtk-update-icon-cache NO_CACHE)
  if(gtk_update_icon_cache AND EXISTS "${icons}/icon-theme.cache")
    execute_process(COMMAND "${gtk_update_icon_cache}" -q -t -f "${icons}")
  endif()
endfunction()

# Writes the record: the files of this install, and those of an earlier one that this one did not
# write again, which stay theirs to remove; the folders deepest first, each after what is in it.
function(wirebox_write_install_record)
  set(lines "")
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    file(SHA256 "${file}" sum)
    list(APPEND lines "${sum}  ${file}")
  endforeach()
  if(EXISTS "${WIREBOX_FILES_RECORD}")
    file(STRINGS "${WIREBOX_FILES_RECORD}" earlier ENCODING UTF-8)
    foreach(line IN LISTS earlier)
      string(SUBSTRING "${line}" 66 -1 file)
      if(NOT file IN_LIST CMAKE_INSTALL_MANIFEST_FILES)
        list(APPEND lines "${line}")
      endif()
    endforeach()
  endif()
  wirebox_write_lines("${WIREBOX_FILES_RECORD}" "${lines}")
  set(folders ${WIREBOX_MADE_FOLDERS})
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  list(REVERSE folders)
  wirebox_write_lines("${WIREBOX_FOLDERS_RECORD}" "${folders}")
endfunction()

function(wirebox_write_lines file lines)
  set(text "")
  foreach(line IN LISTS lines)
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE "${file}" "${text}")
endfunction()

cmake_policy(POP)
