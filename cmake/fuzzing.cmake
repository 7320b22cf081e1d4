# Every object of a fuzzing build carries libFuzzer's coverage and the address and
# undefined-behaviour checks, so a fault deep inside a library stops the run where
# it happens; each fuzz target then links libFuzzer's driver (till_add_fuzz_target).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TILL_FUZZ needs clang (e.g. CC=clang-14 CXX=clang++-14), not ${CMAKE_CXX_COMPILER_ID}")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

# till_add_fuzz_target(NAME SOURCES ... LIBS ...)
# One libFuzzer executable; its seed inputs are in tests/fuzz/corpus/NAME/.
function(till_add_fuzz_target name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
