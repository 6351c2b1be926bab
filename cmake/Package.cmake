# `cpack -G DEB` in a build tree: a Debian package of what `cmake --install` puts in place, laid
# out as Debian's own screen-saver packages are (the hack also in XScreenSaver's hack folder,
# its description beside theirs), with its dependencies computed from the binaries.
# scripts/package.sh builds one from a release tree and checks it.
set(CPACK_PACKAGE_NAME vistaloom)
set(CPACK_PACKAGE_VENDOR "The Vistaloom developers")
set(CPACK_PACKAGE_CONTACT "The Vistaloom developers <vistaloom@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen-saver engine for animated scene documents")
set(CPACK_PACKAGE_DESCRIPTION
    "Vistaloom plays scene documents full screen on every monitor: slide shows
of pictures with a slow camera, sprite and particle families, masked shader
brushes, small 3D objects and a looping soundtrack. It runs as an
XScreenSaver hack, under Wayland idle daemons, in a test window, and
headless for screenshots. The package also holds vlx, the authoring tool
that composes, inspects, renders and packs documents.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vistaloom)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins GStreamer and Mesa load at run time, which no binary names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, libgl1-mesa-dri, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
