# The browser build: what the native build finds on the system, made here for WebAssembly.

# Debian ships no WebAssembly giflib, so it is built from Debian's own sources (with Debian's
# patches), fetched once into the build tree. PNG files need no library here: the page compresses
# them with the browser's own deflate.
set(WIREBOX_DEBIAN_SOURCES ${CMAKE_BINARY_DIR}/debian-sources)
execute_process(
  COMMAND ${CMAKE_SOURCE_DIR}/web/debian-sources ${WIREBOX_DEBIAN_SOURCES} giflib
  RESULT_VARIABLE fetched)
if(NOT fetched EQUAL 0)
  message(FATAL_ERROR "The sources of giflib could not be fetched from Debian.")
endif()

set(gif_dir ${WIREBOX_DEBIAN_SOURCES}/giflib)
add_library(web_gif STATIC
  ${gif_dir}/dgif_lib.c ${gif_dir}/egif_lib.c ${gif_dir}/gif_err.c ${gif_dir}/gif_hash.c
  ${gif_dir}/gifalloc.c ${gif_dir}/openbsd-reallocarray.c)
target_include_directories(web_gif SYSTEM PUBLIC ${gif_dir})
target_compile_options(web_gif PRIVATE -w)
add_library(GIF::GIF ALIAS web_gif)

# Smallest code, optimised across files: each program is downloaded before its first picture.
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")
add_compile_options(-flto)
# Every file of the site is minified (web/make/minify.mjs), the JavaScript with Debian's Terser and
# the style with its clean-css.
wirebox_require_program(WIREBOX_NODE node nodejs Node.js)
foreach(minifier IN ITEMS terser clean-css)
  find_file(WIREBOX_MINIFIER_${minifier} package.json PATHS /usr/share/nodejs/${minifier}
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH NO_CACHE)
  if(NOT WIREBOX_MINIFIER_${minifier})
    message(FATAL_ERROR "${minifier} was not found in /usr/share/nodejs: install Debian's "
                        "node-${minifier} package.")
  endif()
endforeach()

# Every program is an ES module that the page instantiates afresh for each start. getch suspends
# the WebAssembly stack (Asyncify) until the page hands over a key, so the programs keep their
# blocking key loop. Only the functions that can be on the stack at that moment are instrumented,
# which keeps the download small: the display's key wait, getch, and the functions that call it
# as the optimiser leaves them (it folds most of a program into main). A function missing here
# breaks its program at its first key, which the page's tests of each program show; one named
# here that the optimiser folded away is a warning at the link. A new way for the page to end the
# key wait must be one of WIREBOX_ASYNC_IMPORTS.
set(WIREBOX_ASYNC_IMPORTS wirebox_browser_next_key)
set(WIREBOX_ASYNC_CALLERS
  "wirebox::*BrowserDisplay::wait_for_key*"
  "getch()"
  main)
set(WIREBOX_ASYNC_CALLERS_boxfaces "(anonymous namespace)::pausemessage(char const*)")

# Links `program` with the functions above that can wait for a key, and only those instrumented,
# and minifies its JavaScript.
function(wirebox_web_program program)
  set(list_file ${CMAKE_BINARY_DIR}/asyncify/${program}.txt)
  set(names ${WIREBOX_ASYNC_CALLERS} ${WIREBOX_ASYNC_CALLERS_${program}})
  list(JOIN names "\n" names)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${names}\n")
  list(JOIN WIREBOX_ASYNC_IMPORTS "," imports)
  target_link_options(${program} PRIVATE "-sASYNCIFY_IMPORTS=[${imports}]"
                                         "-sASYNCIFY_ONLY=@${list_file}")
  set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${list_file})
  # After each link; the stamp is newer than the file it changed, so nothing runs twice.
  set(stamp ${CMAKE_BINARY_DIR}/minified/${program}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${WIREBOX_NODE_ENV} ${WIREBOX_NODE} ${CMAKE_SOURCE_DIR}/web/make/minify.mjs
            $<TARGET_FILE:${program}>
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/web/make/minify.mjs
    COMMENT "Minifying ${program}.js"
    VERBATIM)
  add_custom_target(${program}_minified ALL DEPENDS ${stamp})
  set_property(GLOBAL APPEND PROPERTY WIREBOX_WEB_PROGRAM_STAMPS ${stamp})
endfunction()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
add_link_options(
  -Oz
  -sASYNCIFY
  -sASYNCIFY_STACK_SIZE=16384
  -sMODULARIZE
  -sEXPORT_ES6
  -sEXPORT_NAME=createProgram
  -sENVIRONMENT=web
  -sEXIT_RUNTIME
  -sALLOW_MEMORY_GROWTH
  -sEXPORTED_RUNTIME_METHODS=ccall,ENV,FS
  # Size: the small allocator (the programs allocate little, once), no fallbacks for browsers
  # without TextDecoder or for eval.
  -sMALLOC=emmalloc
  -sTEXTDECODER=2
  -sDYNAMIC_EXECUTION=0
  # The module settings the page hands over (the page compiles the WebAssembly itself, fetched
  # beside the JavaScript); others are not looked for.
  -sINCOMING_MODULE_JS_API=[canvas,instantiateWasm,noInitialRun,preRun,print,printErr,stdin,thisProgram])
