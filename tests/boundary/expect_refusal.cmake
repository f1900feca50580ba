# Runs the room check on a planted tree and fails unless it refuses it with every line EXPECTED
# lists. Run as cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DROOMS=... "-DEXPECTED=a;b" -P this file.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DBUILD_DIR=${BUILD_DIR}
                        -DROOMS=${ROOMS} -P ${CMAKE_CURRENT_LIST_DIR}/room_includes.cmake
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
# CMake folds long messages; the lines are compared unfolded.
string(REGEX REPLACE "[ \n]+" " " said "${out}${err}")
if(status EQUAL 0)
  message(FATAL_ERROR "The planted tree passed:\n${out}${err}")
endif()
foreach(line IN LISTS EXPECTED)
  string(FIND "${said}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Not said: ${line}\nSaid:\n${out}${err}")
  endif()
endforeach()
