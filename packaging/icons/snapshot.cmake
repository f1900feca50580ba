# cmake -DPROGRAM=path -DKEYS=codes -DNUMBER=n -DOUT=file.png -P snapshot.cmake
# (spaces in KEYS written as %20).
# Runs the built program headless on fixed key codes and keeps its NUMBERth snapshot: the
# picture an icon is cut from. Settings that would change the run are left out of it.
cmake_minimum_required(VERSION 3.25)
foreach(arg PROGRAM KEYS NUMBER OUT)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "snapshot.cmake needs -D${arg}=")
  endif()
endforeach()

string(REPLACE "%20" " " KEYS "${KEYS}")
get_filename_component(work "${OUT}.run" ABSOLUTE)
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/shots")
file(WRITE "${work}/keys" "${KEYS}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=WIREBOX_KEYS --unset=WIREBOX_KEYLOG
          --unset=WIREBOX_RECORD --unset=WIREBOX_CAPTURE --unset=WIREBOX_ASPECT
          WIREBOX_DISPLAY=headless WIREBOX_SNAPSHOTS=${work}/shots ${PROGRAM}
  INPUT_FILE "${work}/keys"
  OUTPUT_QUIET
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with status ${status} on \"${KEYS}\": ${errors}")
endif()
file(GLOB shots "${work}/shots/*.png")
list(SORT shots)
list(LENGTH shots count)
if(count LESS NUMBER)
  message(FATAL_ERROR "${PROGRAM} took ${count} snapshots on \"${KEYS}\", not ${NUMBER}")
endif()
math(EXPR index "${NUMBER} - 1")
list(GET shots ${index} chosen)
file(COPY_FILE "${chosen}" "${OUT}")
file(REMOVE_RECURSE "${work}")
