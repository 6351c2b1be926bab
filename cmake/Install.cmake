# `cmake --install`: the saver and vlx, and what a Linux desktop needs to offer them: the
# XScreenSaver hack description, the settings' menu entry, the icon, the manual pages and the
# package's documents. cmake/Package.cmake makes a Debian package of the same.
include(GNUInstallDirs)

install(TARGETS vistaloom vlx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# XScreenSaver's settings program lists the hacks it finds described here, and looks for them
# in its hack folder, where Debian's own hacks live.
install(FILES resources/desktop/vistaloom.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
install(CODE "
  set(hacks \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver\")
  file(MAKE_DIRECTORY \"\${hacks}\")
  file(CREATE_LINK ../../bin/vistaloom \"\${hacks}/vistaloom\" SYMBOLIC)
  message(STATUS \"Installing: \${hacks}/vistaloom -> ../../bin/vistaloom\")")
install(FILES resources/desktop/vistaloom-settings.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/desktop/vistaloom.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages and the changelog go compressed, as Debian keeps them; -n leaves the time out,
# so the same sources give the same bytes.
set(compressed)
foreach(source resources/man/vistaloom.1 resources/man/vlx.1 packaging/debian/changelog)
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/compressed
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${CMAKE_BINARY_DIR}/compressed/${name}
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/compressed/${name}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND compressed ${output})
endforeach()
add_custom_target(compressed_documents ALL DEPENDS ${compressed})
install(FILES ${CMAKE_BINARY_DIR}/compressed/vistaloom.1.gz ${CMAKE_BINARY_DIR}/compressed/vlx.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/debian/copyright ${CMAKE_BINARY_DIR}/compressed/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vistaloom)
