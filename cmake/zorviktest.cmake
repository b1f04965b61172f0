# Every test runs headless on Qt's offscreen platform.
set(ZORVIK_TEST_ENV "QT_QPA_PLATFORM=offscreen;QT_FATAL_WARNINGS=0")

# A test under a desktop of its own (GNOME Shell or KWin, each drawing its
# screen in software, with an Xwayland beside it) takes a good part of the
# machine while it runs, and many at once starve each other whatever the
# number of cores: at most this many run at the same time, at any -j CTest
# is given. CTest reads the limit from the build (the resource file below),
# and starts a test's clock only once its turn has come.
set(ZORVIK_DESKTOP_SESSIONS 2 CACHE STRING "How many tests under a desktop session of their own run at once")
if(NOT ZORVIK_DESKTOP_SESSIONS MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "ZORVIK_DESKTOP_SESSIONS must be a whole number of 1 or more, not ${ZORVIK_DESKTOP_SESSIONS}")
endif()
set(CTEST_RESOURCE_SPEC_FILE ${PROJECT_BINARY_DIR}/ctest-resources.json)
file(CONFIGURE OUTPUT ${CTEST_RESOURCE_SPEC_FILE}
  CONTENT [[{"version": {"major": 1, "minor": 0}, "local": [{"desktop": [{"id": "sessions", "slots": @ZORVIK_DESKTOP_SESSIONS@}]}]}
]] @ONLY)

# zorvik_add_test(<area> <name>
#                 [SOURCES <file>...] [LIBRARIES <target>...] [INCLUDES <dir>...] [DEFINITIONS <def>...]
#                 [LAUNCHER <command>...] [ENVIRONMENT <VAR=value>...] [TIMEOUT <seconds>] [LABELS <label>...]
#                 [SKIPPABLE] [DESKTOP])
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
# DESKTOP       the test starts a desktop session of its own: it waits for
#               one of the ZORVIK_DESKTOP_SESSIONS places.
function(zorvik_add_test area name)
  cmake_parse_arguments(ARG "SKIPPABLE;DESKTOP" "TIMEOUT"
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
  if(ARG_DESKTOP)
    set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS "desktop:1")
  endif()
endfunction()
