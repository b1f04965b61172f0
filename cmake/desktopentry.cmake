# Installs the desktop entry with an Exec line that finds the game wherever
# it was installed. Run by `cmake --install`, where CMAKE_INSTALL_PREFIX is
# the prefix of that install (--prefix included); install.cmake sets the
# ZORVIK_ENTRY_* variables first. The release test tst_desktopentry runs it
# alone, with `cmake -D… -P`.
#
# In a prefix whose bin folder is on every user's PATH (/usr, /usr/local, as
# the Debian package installs into /usr/games) the entry names the program,
# `Exec=zorvik`, as the source file has it. Anywhere else (~/.local, /opt/…)
# it names the full path: GLib and the desktops drop an entry whose program
# they cannot find on PATH, and ~/.local/bin is often not on it. A path with
# a % is started through env (below); one the entry cannot name at all is
# refused with the reason.
cmake_policy(VERSION 3.25)
if(IS_ABSOLUTE "${ZORVIK_ENTRY_BINDIR}")
  set(bindir "${ZORVIK_ENTRY_BINDIR}")
else()
  set(bindir "${CMAKE_INSTALL_PREFIX}/${ZORVIK_ENTRY_BINDIR}")
endif()
cmake_path(NORMAL_PATH bindir)
string(REGEX REPLACE "(.)/$" "\\1" bindir "${bindir}")

if(bindir MATCHES "^/usr(/local)?/(bin|games)$")
  set(exec zorvik)
else()
  set(exec "${bindir}/zorvik")
  if(exec MATCHES "[\n\r\t]")
    message(FATAL_ERROR "A desktop entry cannot start a program whose path holds a line break or a tab: ${exec}")
  endif()
  # A literal % is written %% (the rest are field codes). GLib looks for
  # the program by the line's first word as written, %% and all, finds
  # nothing there and drops the entry; so env, found on PATH, goes first and
  # is handed the path with %% read as %. env would take a word holding an =
  # for a variable to set rather than the program to start.
  set(launcher "")
  if(exec MATCHES "%")
    if(exec MATCHES "=")
      message(FATAL_ERROR "A desktop entry cannot start a program whose path holds both a % and an =: "
        "GLib finds no program whose path holds a %, and env, which starts it in GLib's place, "
        "would read the = as a variable to set: ${exec}")
    endif()
    set(launcher "env ")
  endif()
  string(REPLACE "%" "%%" exec "${exec}")
  # A path with a blank or a character a shell reads is quoted; inside the
  # quotes " ` $ and \ take a backslash, and every backslash of the line is
  # then doubled once more, as the entry's string escapes ask.
  if(exec MATCHES "[ \"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "\"" "\\\"" exec "${exec}")
    string(REPLACE "`" "\\`" exec "${exec}")
    string(REPLACE "$" "\\$" exec "${exec}")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    set(exec "\"${exec}\"")
  endif()
  set(exec "${launcher}${exec}")
endif()

# The Exec line replaced as it stands: a regular expression's replacement
# would take the backslashes above for its own.
file(READ "${ZORVIK_ENTRY_SOURCE}" entry)
string(FIND "${entry}" "\nExec=" at)
if(at LESS 0)
  message(FATAL_ERROR "${ZORVIK_ENTRY_SOURCE} has no Exec line")
endif()
string(SUBSTRING "${entry}" 0 ${at} before)
math(EXPR at "${at} + 1")
string(SUBSTRING "${entry}" ${at} -1 after)
string(FIND "${after}" "\n" end)
string(SUBSTRING "${after}" ${end} -1 after)
set(entry "${before}\nExec=${exec}${after}")
get_filename_component(name "${ZORVIK_ENTRY_SOURCE}" NAME)
set(generated "${ZORVIK_ENTRY_BUILD_DIR}/${name}")
file(WRITE "${generated}" "${entry}")
# Where install(FILES) puts the metainfo beside it: an absolute data folder
# as it stands, a relative one under the prefix; file(INSTALL) puts DESTDIR
# in front of either.
if(IS_ABSOLUTE "${ZORVIK_ENTRY_DATADIR}")
  set(applications "${ZORVIK_ENTRY_DATADIR}/applications")
  list(APPEND CMAKE_ABSOLUTE_DESTINATION_FILES "${applications}/${name}")
  if(CMAKE_WARN_ON_ABSOLUTE_INSTALL_DESTINATION)
    message(WARNING "ABSOLUTE path INSTALL DESTINATION : ${CMAKE_ABSOLUTE_DESTINATION_FILES}")
  endif()
  if(CMAKE_ERROR_ON_ABSOLUTE_INSTALL_DESTINATION)
    message(FATAL_ERROR "ABSOLUTE path INSTALL DESTINATION forbidden (by caller): ${CMAKE_ABSOLUTE_DESTINATION_FILES}")
  endif()
else()
  set(applications "${CMAKE_INSTALL_PREFIX}/${ZORVIK_ENTRY_DATADIR}/applications")
endif()
file(INSTALL DESTINATION "${applications}" TYPE FILE FILES "${generated}")
