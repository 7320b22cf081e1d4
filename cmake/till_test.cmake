# till_add_test(NAME SOURCES ... LIBS ... [KIND unit|integration] [LABELS ...] [TIMEOUT s] [WRAPPER script])
# One GoogleTest executable per unit. A WRAPPER script starts the peers the test
# needs (a scheduler, a display) and then runs the executable given as its arguments.
# KIND is the test's first label, so that `ctest -L unit` runs every fast test:
#   unit         no peer outside the test's process (a loopback server of its own is fine)
#   integration  a real peer: a scheduler, the simulator, a time server, a keyring, the update feed
# Most tests are unit tests, so that is the default; a WRAPPER starts peers, so it needs
# KIND integration. LABELS add area labels (printer, backoffice-sim) after the kind.
function(till_add_test name)
  cmake_parse_arguments(T "" "KIND;TIMEOUT;WRAPPER" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_KIND)
    set(T_KIND unit)
  endif()
  if(NOT T_KIND MATCHES "^(unit|integration)$")
    message(FATAL_ERROR "till_add_test(${name}): KIND is unit or integration, not ${T_KIND}")
  endif()
  if(T_WRAPPER AND NOT T_KIND STREQUAL "integration")
    message(FATAL_ERROR "till_add_test(${name}): a WRAPPER starts peers, so the test is KIND integration")
  endif()
  add_executable(${name} ${T_SOURCES})
  # Shared test fixtures are included by their path under tests/.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(T_WRAPPER)
    add_test(NAME ${name} COMMAND ${T_WRAPPER} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(labels ${T_KIND} ${T_LABELS})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${labels}")
endfunction()
