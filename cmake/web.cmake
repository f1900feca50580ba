# The browser build: what the native build finds on the system, made here for WebAssembly.

# Debian ships no WebAssembly libpng, zlib or giflib, so they are built from Debian's own sources
# (with Debian's patches), fetched once into the build tree.
set(WIREBOX_DEBIAN_SOURCES ${CMAKE_BINARY_DIR}/debian-sources)
execute_process(
  COMMAND ${CMAKE_SOURCE_DIR}/web/debian-sources ${WIREBOX_DEBIAN_SOURCES} zlib libpng1.6 giflib
  RESULT_VARIABLE fetched)
if(NOT fetched EQUAL 0)
  message(FATAL_ERROR "The sources of zlib, libpng and giflib could not be fetched from Debian.")
endif()

set(zlib_dir ${WIREBOX_DEBIAN_SOURCES}/zlib)
add_library(web_zlib STATIC
  ${zlib_dir}/adler32.c ${zlib_dir}/compress.c ${zlib_dir}/crc32.c ${zlib_dir}/deflate.c
  ${zlib_dir}/infback.c ${zlib_dir}/inffast.c ${zlib_dir}/inflate.c ${zlib_dir}/inftrees.c
  ${zlib_dir}/trees.c ${zlib_dir}/uncompr.c ${zlib_dir}/zutil.c)
target_include_directories(web_zlib SYSTEM PUBLIC ${zlib_dir})
target_compile_options(web_zlib PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS web_zlib)

set(png_dir ${WIREBOX_DEBIAN_SOURCES}/libpng1.6)
configure_file(${png_dir}/scripts/pnglibconf.h.prebuilt ${CMAKE_BINARY_DIR}/web-png/pnglibconf.h
               COPYONLY)
add_library(web_png STATIC
  ${png_dir}/png.c ${png_dir}/pngerror.c ${png_dir}/pngget.c ${png_dir}/pngmem.c
  ${png_dir}/pngpread.c ${png_dir}/pngread.c ${png_dir}/pngrio.c ${png_dir}/pngrtran.c
  ${png_dir}/pngrutil.c ${png_dir}/pngset.c ${png_dir}/pngtrans.c ${png_dir}/pngwio.c
  ${png_dir}/pngwrite.c ${png_dir}/pngwtran.c ${png_dir}/pngwutil.c)
target_include_directories(web_png SYSTEM PUBLIC ${png_dir} ${CMAKE_BINARY_DIR}/web-png)
target_compile_options(web_png PRIVATE -w)
target_link_libraries(web_png PUBLIC web_zlib)
add_library(PNG::PNG ALIAS web_png)

set(gif_dir ${WIREBOX_DEBIAN_SOURCES}/giflib)
add_library(web_gif STATIC
  ${gif_dir}/dgif_lib.c ${gif_dir}/egif_lib.c ${gif_dir}/gif_err.c ${gif_dir}/gif_hash.c
  ${gif_dir}/gifalloc.c ${gif_dir}/openbsd-reallocarray.c)
target_include_directories(web_gif SYSTEM PUBLIC ${gif_dir})
target_compile_options(web_gif PRIVATE -w)
add_library(GIF::GIF ALIAS web_gif)

# Every program is an ES module that the page instantiates afresh for each start. getch suspends
# the WebAssembly stack (Asyncify) until the page hands over a key, so the programs keep their
# blocking key loop.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
add_link_options(
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=16384
  -sMODULARIZE
  -sEXPORT_ES6
  -sEXPORT_NAME=createProgram
  -sENVIRONMENT=web
  -sEXIT_RUNTIME
  -sALLOW_MEMORY_GROWTH
  -sEXPORTED_RUNTIME_METHODS=ccall,ENV,FS)
