# Checks that every include of the game's own headers runs down the layers:
#
#   rules/      the rules, plain C++: includes nothing of the project, nor Qt
#   platform/   settings file, Shift-JIS, files: includes rules/
#   resources/  pictures and fonts: includes nothing of the project
#   dialogs/    the two dialogs: includes rules/, platform/, resources/
#   window/     the main window and main.cpp: includes any layer below
#
# and that nothing outside window/ includes it, but the tests and the
# benchmarks. Each include is judged by the file it reaches, with "." and
# ".." resolved as the compiler resolves them, so that neither
# "../window/tzorvik.h" nor <rules/../window/tzorvik.h> gets past. A layer's
# own headers are named from the top of the tree, just as they are found
# there ("platform/settings.h"; <platform/settings.h> is checked alike, as
# any name in angle brackets found from the top of the tree or whose first
# folder is a layer's); a bare name may only be a file beside the including
# one that is no header (the XPM pictures) or one that the build generates
# (ui_*.h, *.moc, a Wayland protocol's header).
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

# The file an include names, as the compiler finds it: a quoted name (and a
# form's <header>) first beside the including file, then from the top of the
# tree; a name in angle brackets from the top of the tree. "." and ".." are
# resolved on the way, so that "rules/../window/tzorvik.h" is window/'s
# header. <found> is the file's path from the top of the tree, or, for a file
# that is nowhere, the name as resolved from the top (from beside the
# including file for a quoted name that starts with "./" or "../"); <exists>
# says which.
function(find_included folder name quoted found exists)
  set(tries "${name}")
  if(quoted)
    set(tries "${folder}/${name}" "${name}")
  endif()
  foreach(try IN LISTS tries)
    # As the system does, every folder on the way must be there ("nothere/.."
    # finds nothing).
    if(EXISTS "${ROOT}/${try}" AND NOT IS_DIRECTORY "${ROOT}/${try}")
      cmake_path(SET path NORMALIZE "${try}")
      if(NOT path MATCHES "^\\.\\./")
        set(${found} "${path}" PARENT_SCOPE)
        set(${exists} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  if(quoted AND name MATCHES "^\\.\\.?/")
    cmake_path(SET path NORMALIZE "${folder}/${name}")
  else()
    cmake_path(SET path NORMALIZE "${name}")
  endif()
  set(${found} "${path}" PARENT_SCOPE)
  set(${exists} FALSE PARENT_SCOPE)
endfunction()

set(faults)
set(checked 0)
foreach(area IN LISTS layers ITEMS desktop tests bench)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${area}/*.h ${ROOT}/${area}/*.cpp ${ROOT}/${area}/*.ui)
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    get_filename_component(folder ${source} DIRECTORY)
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*(#[ \t]*include[ \t]*[<\"]|<header>)")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
        set(included "${CMAKE_MATCH_1}")
        find_included("${folder}" "${included}" FALSE found exists)
        if(found MATCHES "^(Q[A-Za-z]*|qt[a-z]*)")
          if(area STREQUAL "rules")
            list(APPEND faults "${source}: the rules know no Qt: ${line}")
          endif()
          continue()
        endif()
        # In angle brackets a name found from the top of the tree, or whose
        # first folder is a layer's, is one of the game's own headers all the
        # same (the top of the tree is on the include path); any other is a
        # library's or the system's.
        if(NOT exists)
          if(NOT found MATCHES "^([^/]+)/" OR NOT CMAKE_MATCH_1 IN_LIST layers)
            continue()
          endif()
        endif()
      elseif(line MATCHES "\"([^\"]+)\"|<header>([^<]+)</header>")
        set(included "${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
        find_included("${folder}" "${included}" TRUE found exists)
      else()
        continue()
      endif()
      if(found MATCHES "^\\.\\.(/|$)")
        list(APPEND faults "${source}: \"${included}\" climbs out of the tree")
      elseif(found MATCHES "^([^/]+)/")
        set(layer ${CMAKE_MATCH_1})
        if(layer STREQUAL area OR layer IN_LIST below_${area})
          if(NOT exists)
            list(APPEND faults "${source}: \"${found}\" does not exist")
          elseif(area IN_LIST layers AND layer IN_LIST layers AND found MATCHES "\\.h$"
                 AND NOT included STREQUAL found)
            list(APPEND faults "${source}: name \"${included}\" from the top of the tree, as \"${found}\"")
          endif()
        elseif(layer IN_LIST layers)
          list(APPEND faults "${source}: ${area}/ may not include ${layer}/: \"${included}\"")
        else()
          list(APPEND faults "${source}: \"${included}\" names no layer")
        endif()
      elseif(NOT found MATCHES "^ui_.*\\.h$|\\.moc$|-protocol\\.h$")
        # Tests and benchmarks have helpers of their own (tests/support and
        # the like), found through their targets' include folders.
        if(area MATCHES "^(tests|bench)$")
          file(GLOB_RECURSE helper ${ROOT}/tests/${found} ${ROOT}/bench/${found})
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
