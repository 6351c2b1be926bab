# `cmake --install`: the saver and vlx, and what a Linux desktop needs to offer them: the
# XScreenSaver hack description, the settings' menu entry, the icon and the manual pages.
include(GNUInstallDirs)

install(TARGETS vistaloom vlx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# XScreenSaver's settings program lists the hacks it finds described here.
install(FILES resources/desktop/vistaloom.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(FILES resources/desktop/vistaloom-settings.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/desktop/vistaloom.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES resources/man/vistaloom.1 resources/man/vlx.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
