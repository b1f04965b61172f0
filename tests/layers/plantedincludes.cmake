# Runs checklayers.cmake on small trees of its own, each with one include
# planted in it: an include that climbs up the layers fails the check
# whether it names the header in quotes or in angle brackets, and however
# it walks there through "." and ".."; the library's, Qt's and the system's
# headers in angle brackets pass it, as do the layers' own includes that
# run down.
#
#   cmake -DCHECK=<checklayers.cmake> -DWORK=<scratch folder> -P tests/layers/plantedincludes.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT CHECK OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DCHECK=<checklayers.cmake> -DWORK=<scratch folder> -P plantedincludes.cmake")
endif()

# Each case: the file planted, its include, and the words the check fails
# with, or "passes".
set(cases
  [[dialogs/planted.cpp|#include "window/tzorvik.h"|dialogs/ may not include window/]]
  [[dialogs/planted.cpp|#include <window/tzorvik.h>|dialogs/ may not include window/]]
  [[rules/planted.h|  #  include  <platform/settings.h>|rules/ may not include platform/]]
  [[platform/planted.cpp|#include <dialogs/zvkopt.h>|platform/ may not include dialogs/]]
  [[window/planted.cpp|#include <dialogs/missing.h>|"dialogs/missing.h" does not exist]]
  [[dialogs/planted.cpp|#include <rules/zorvikgame.h>|passes]]
  [[window/planted.cpp|#include <dialogs/zvkopt.h>|passes]]
  [[dialogs/planted.cpp|#include <QWidget>|passes]]
  [[dialogs/planted.cpp|#include <QtWidgets/QWidget>|passes]]
  [[rules/planted.h|#include <vector>|passes]]
  [[rules/planted.h|#include <sys/stat.h>|passes]]
  [[tests/planted.cpp|#include <linux/input-event-codes.h>|passes]]
  # "." and ".." walk nowhere: the file reached is judged, found beside the
  # including file first for a quoted name, then from the top of the tree.
  [[dialogs/planted.cpp|#include <./window/tzorvik.h>|dialogs/ may not include window/]]
  [[dialogs/planted.cpp|#include "../window/tzorvik.h"|dialogs/ may not include window/]]
  [[platform/planted.cpp|#include "rules/../window/tzorvik.h"|platform/ may not include window/]]
  [[platform/planted.cpp|#include <rules/../window/tzorvik.h>|platform/ may not include window/]]
  [[rules/planted.h|#include "../../window/tzorvik.h"|climbs out of the tree]]
  [[dialogs/planted.cpp|#include "../rules/zorvikgame.h"|name "../rules/zorvikgame.h" from the top of the tree, as "rules/zorvikgame.h"]]
  [[dialogs/planted.cpp|#include "./zvkopt.h"|name "./zvkopt.h" from the top of the tree, as "dialogs/zvkopt.h"]]
  [[tests/window/planted.cpp|#include "../../window/tzorvik.h"|passes]]
  [[bench/planted.cpp|#include <./dialogs/../window/tzorvik.h>|passes]]
  [[rules/planted.h|#include <sys/../sys/stat.h>|passes]]
)
# Headers the includes name, one in each layer.
set(headers rules/zorvikgame.h platform/settings.h resources/pictures.h dialogs/zvkopt.h window/tzorvik.h)

set(problems)
set(number 0)
foreach(case IN LISTS cases)
  math(EXPR number "${number} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 include)
  list(GET fields 2 expected)
  set(tree ${WORK}/case${number})
  file(REMOVE_RECURSE ${tree})
  foreach(header IN LISTS headers)
    file(WRITE ${tree}/${header} "#pragma once\n")
  endforeach()
  file(WRITE ${tree}/${file} "${include}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "${expected}" found)
  if(expected STREQUAL "passes")
    if(NOT result EQUAL 0)
      list(APPEND problems "${file}: ${include}: failed the check, which should pass:\n${output}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND problems "${file}: ${include}: passed the check, which should fail with: ${expected}")
  elseif(found LESS 0)
    list(APPEND problems "${file}: ${include}: failed without saying: ${expected}\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})

if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "The layers check misjudges planted includes:\n${text}")
endif()
message(STATUS "${number} planted includes: the layers check fails and passes each as it should")
