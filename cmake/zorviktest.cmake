# Every test runs headless on Qt's offscreen platform.
set(ZORVIK_TEST_ENV "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0")

# zorvik_add_test(<area> <name>
#                 [SOURCES <file>...] [LIBRARIES <target>...] [INCLUDES <dir>...] [DEFINITIONS <def>...]
#                 [LAUNCHER <command>...] [ENVIRONMENT <VAR=value>...] [TIMEOUT <seconds>] [LABELS <label>...]
#                 [SKIPPABLE])
#
# Builds the Qt Test executable <name> from <name>.cpp and the SOURCES, linked
# with Qt Test and the LIBRARIES, and adds it to CTest as <area>.<name>.
# Where another area already builds <name>, the same executable is only run
# again: that is how the Wayland tests repeat the window and dialog tests.
#
# LAUNCHER      runs the test through this command, the executable's path last.
# ENVIRONMENT   is added to ZORVIK_TEST_ENV, after it.
# SKIPPABLE     counts a run that skipped (Qt Test's "SKIP   : ") as skipped,
#               for tests that need a tool the machine may not have.
function(zorvik_add_test area name)
  cmake_parse_arguments(ARG "SKIPPABLE" "TIMEOUT"
    "SOURCES;LIBRARIES;INCLUDES;DEFINITIONS;LAUNCHER;ENVIRONMENT;LABELS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zorvik_add_test(${area} ${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()

  if(TARGET ${name})
    if(ARG_SOURCES OR ARG_LIBRARIES OR ARG_INCLUDES OR ARG_DEFINITIONS)
      message(FATAL_ERROR "zorvik_add_test(${area} ${name}): ${name} is already built elsewhere")
    endif()
  else()
    add_executable(${name} ${name}.cpp ${ARG_SOURCES})
    # Each test's class is declared in its .cpp, which includes its own moc.
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Qt6::Test)
    if(ARG_INCLUDES)
      target_include_directories(${name} PRIVATE ${ARG_INCLUDES})
    endif()
    if(ARG_DEFINITIONS)
      target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    endif()
  endif()

  set(test ${area}.${name})
  set(environment ${ZORVIK_TEST_ENV} ${ARG_ENVIRONMENT})
  add_test(NAME ${test} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
  set_tests_properties(${test} PROPERTIES ENVIRONMENT "${environment}")
  if(DEFINED ARG_TIMEOUT)
    set_tests_properties(${test} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_LABELS)
    set_tests_properties(${test} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_SKIPPABLE)
    set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP   : ")
  endif()
endfunction()
