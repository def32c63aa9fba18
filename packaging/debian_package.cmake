# The Debian package: cpack -G DEB in the build folder makes brindle_VERSION_ARCH.deb from
# what cmake --install puts into /usr. Its dependencies are found by dpkg-shlibdeps; only
# what is loaded at run time is named here. Included from packaging/CMakeLists.txt.

# What every Debian package carries in its documentation folder.
configure_file(debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright @ONLY)
configure_file(debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
  COMMAND ${BRINDLE_GZIP} -9 -n -f -k ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(brindle_debian_changelog ALL
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
        DESTINATION share/doc/brindle)
install(FILES debian/lintian-overrides DESTINATION share/lintian/overrides RENAME brindle)

set(CPACK_PACKAGE_NAME brindle)
set(CPACK_PACKAGE_VENDOR "the Brindle developers")
set(CPACK_PACKAGE_CONTACT "Brindle developers <${BRINDLE_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop kit for owners of a Pilot handheld")
set(CPACK_PACKAGE_DESCRIPTION "\
Tools for owners of a Pilot handheld that synchronises with a PC:
tamsel, the conduit manager, which edits the registry entries that tell
the sync manager which conduits run; LumoView, an editor of the
handheld's BASIC programs; CashView, a viewer of its money database with
QIF and CSV export; reg, the registry from the command line; and
brindle-demo, a demo set-up.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugins at run time, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Sync notifications travel over the session bus; the help page opens in the desktop's
# browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "default-dbus-session-bus | dbus-session-bus, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
