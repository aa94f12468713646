# LUCIVO_SANITIZE builds every target of the tree with sanitizers:
# "address,undefined" (undefined behaviour ends the program) or "thread".
set(LUCIVO_SANITIZE "" CACHE STRING "Sanitizers for every target: address,undefined or thread")
# LUCIVO_FUZZ (clang only) builds the fuzz targets as libFuzzer programs, and
# every library they test with the same coverage and sanitizer flags.
option(LUCIVO_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)

if(LUCIVO_FUZZ)
  set(LUCIVO_SANITIZE "address,undefined")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(LUCIVO_SANITIZE)
  add_compile_options(-fsanitize=${LUCIVO_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${LUCIVO_SANITIZE})
  if(LUCIVO_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
