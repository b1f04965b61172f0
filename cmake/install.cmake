# What `cmake --install` puts into a prefix: the game, its manual page, its
# desktop entry, its AppStream metainfo and its icon in the hicolor theme.
include(GNUInstallDirs)

# The reverse-DNS id names the desktop entry, the metainfo and the icon alike;
# the files in desktop/ carry it in their names and contents.
set(ZORVIK_APP_ID io.github.zorvik.Zorvik2)
set(ZORVIK_ICON_SIZES 16 32 48 64 128 256)

add_subdirectory(${PROJECT_SOURCE_DIR}/desktop ${PROJECT_BINARY_DIR}/desktop)

# The desktop entry names the game by the path it was installed to, unless
# that is on PATH anyway (desktopentry.cmake). It goes first: a prefix no
# entry can name stops the install before anything is written.
install(CODE "set(ZORVIK_ENTRY_SOURCE \"${PROJECT_SOURCE_DIR}/desktop/${ZORVIK_APP_ID}.desktop\")
  set(ZORVIK_ENTRY_BUILD_DIR \"${PROJECT_BINARY_DIR}/desktop\")
  set(ZORVIK_ENTRY_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(ZORVIK_ENTRY_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/desktopentry.cmake)
install(TARGETS zorvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/desktop/zorvik.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${ZORVIK_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_BINARY_DIR}/desktop/icons/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
