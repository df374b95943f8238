# Our own code builds without warnings; third-party sources compiled in get their own flags.
# scripts/test and scripts/fuzz (what CI runs) turn VELMORA_WERROR on, so a warning fails the build.
option(VELMORA_WERROR "Treat warnings in our own code as errors" OFF)

function(velmora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VELMORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # g++ 12 reports std::string's own inlined copies as overlapping at -O2 (a known false positive
  # of that compiler); it says nothing about our code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
  endif()
endfunction()
