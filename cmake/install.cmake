# Install layout (every destination relative to the prefix, so DESTDIR and
# any --prefix work) and the .deb package.
include(GNUInstallDirs)

set(KALVEX_APP_ID net.kalvex.Kalvex3Net)
set(KALVEX_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/kalvex3net)
# The programs find their read-only files from their own folder.
file(RELATIVE_PATH KALVEX_DATA_FROM_BIN /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${KALVEX_INSTALL_DATADIR})

set(KALVEX_LINUX ${CMAKE_SOURCE_DIR}/resources/linux)
install(TARGETS kalvex3-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
target_compile_definitions(kalvex3-cli PRIVATE KALVEX_DATA_FROM_BIN="${KALVEX_DATA_FROM_BIN}")
install(FILES ${KALVEX_LINUX}/kalvex3-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KALVEX_LINUX}/kalvex3-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kalvex3-cli)

if(TARGET Kalvex3Net)
  install(TARGETS Kalvex3Net RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  target_compile_definitions(Kalvex3Net PRIVATE KALVEX_DATA_FROM_BIN="${KALVEX_DATA_FROM_BIN}"
                             KALVEX_VERSION="${PROJECT_VERSION}")
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/Skins DESTINATION ${KALVEX_INSTALL_DATADIR})
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/help/images DESTINATION ${KALVEX_INSTALL_DATADIR})
  install(FILES ${CMAKE_SOURCE_DIR}/resources/TermsP.txt ${CMAKE_SOURCE_DIR}/resources/MesP.txt
                ${CMAKE_SOURCE_DIR}/resources/help/Kalvex3HelpEng.html
                ${CMAKE_SOURCE_DIR}/resources/help/Kalvex3HelpRus.html
          DESTINATION ${KALVEX_INSTALL_DATADIR})
  install(FILES ${KALVEX_LINUX}/${KALVEX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${KALVEX_LINUX}/${KALVEX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${KALVEX_LINUX}/${KALVEX_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME ${KALVEX_APP_ID}.xml)
  install(FILES ${KALVEX_LINUX}/icons/${KALVEX_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${KALVEX_LINUX}/icons/${size}x${size}/${KALVEX_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()

# cpack -G DEB: one package with both programs.
set(CPACK_PACKAGE_NAME kalvex3net)
set(CPACK_PACKAGE_VENDOR Kalvex)
set(CPACK_PACKAGE_CONTACT "Kalvex <support@kalvex.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Guillotine cutting of board and glass sheets into details")
set(CPACK_PACKAGE_HOMEPAGE_URL https://www.kalvex.net)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by Qt at run time, so the library scan cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)

if(TARGET kplatform)
  # Only this file needs the path: the rest of the library keeps its flags.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/platform/program_location.cpp
    DIRECTORY ${CMAKE_SOURCE_DIR}/src/platform
    PROPERTIES COMPILE_DEFINITIONS "KALVEX_DATA_FROM_BIN=\"${KALVEX_DATA_FROM_BIN}\"")
endif()
