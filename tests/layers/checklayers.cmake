# Checks that every include of the game's own headers runs down the layers:
#
#   rules/      the rules, plain C++: includes nothing of the project, nor Qt
#   platform/   settings file, Shift-JIS, files: includes rules/
#   resources/  pictures and fonts: includes nothing of the project
#   dialogs/    the two dialogs: includes rules/, platform/, resources/
#   window/     the main window and main.cpp: includes any layer below
#
# and that nothing outside window/ includes it, but the tests and the
# benchmarks. A layer's own headers are named from the top of the tree
# ("platform/settings.h"; <platform/settings.h> is checked alike, as any
# name in angle brackets whose first folder is a layer's); a bare name may
# only be a file beside the including one that is no header (the XPM
# pictures) or one that the build generates (ui_*.h, *.moc, a Wayland
# protocol's header).
#
#   cmake -DROOT=<source tree> -P tests/layers/checklayers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P checklayers.cmake")
endif()

set(layers rules platform resources dialogs window)
set(below_rules)
set(below_platform rules)
set(below_resources)
set(below_dialogs rules platform resources)
set(below_window rules platform resources dialogs)
# Outside the layers: what may be reached from there.
set(below_desktop resources)
set(below_tests ${layers})
set(below_bench ${layers})

set(faults)
set(checked 0)
foreach(area IN LISTS layers ITEMS desktop tests bench)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${area}/*.h ${ROOT}/${area}/*.cpp ${ROOT}/${area}/*.ui)
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    get_filename_component(folder ${ROOT}/${source} DIRECTORY)
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*(#[ \t]*include[ \t]*[<\"]|<header>)")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(Q[A-Za-z]*|qt[a-z]*)")
        if(area STREQUAL "rules")
          list(APPEND faults "${source}: the rules know no Qt: ${line}")
        endif()
        continue()
      endif()
      # In angle brackets a name whose first folder is a layer's is one of
      # the game's own headers all the same (the top of the tree is on the
      # include path); any other is a library's or the system's.
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(([^/>]+)/[^>]*)>")
        if(NOT CMAKE_MATCH_2 IN_LIST layers)
          continue()
        endif()
        set(included "${CMAKE_MATCH_1}")
      elseif(line MATCHES "\"([^\"]+)\"|<header>([^<]+)</header>")
        set(included "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
      else()
        continue()
      endif()
      if(included MATCHES "^([a-z]+)/")
        set(layer ${CMAKE_MATCH_1})
        if(NOT layer IN_LIST layers)
          list(APPEND faults "${source}: \"${included}\" names no layer")
        elseif(NOT layer STREQUAL area AND NOT layer IN_LIST below_${area})
          list(APPEND faults "${source}: ${area}/ may not include ${layer}/: \"${included}\"")
        elseif(NOT EXISTS ${ROOT}/${included})
          list(APPEND faults "${source}: \"${included}\" does not exist")
        endif()
      elseif(area IN_LIST layers AND included MATCHES "\\.h$" AND EXISTS ${folder}/${included})
        list(APPEND faults "${source}: name \"${included}\" from the top of the tree, as \"${area}/${included}\"")
      elseif(NOT EXISTS ${folder}/${included} AND NOT included MATCHES "^ui_.*\\.h$|\\.moc$|-protocol\\.h$")
        # Tests and benchmarks have helpers of their own (tests/support and
        # the like), found through their targets' include folders.
        if(area MATCHES "^(tests|bench)$")
          file(GLOB_RECURSE helper ${ROOT}/tests/${included} ${ROOT}/bench/${included})
          if(helper)
            continue()
          endif()
        endif()
        list(APPEND faults "${source}: \"${included}\" is no layer's header and not beside it")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no sources found under ${ROOT}")
endif()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that climb up or stray:\n  ${text}")
endif()
message(STATUS "${checked} files: every include runs down the layers")
