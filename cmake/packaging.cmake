# Packages (scripts/package): a .deb for Debian 12 and a portable .tar.gz.
#   cpack -G DEB   the "system" component under /usr; dependencies found by dpkg-shlibdeps from
#                  Debian's Qt 6 and SQLite packages (nothing bundled)
#   cpack -G TGZ   the "portable" component: the programs with their data beside them, so that the
#                  unpacked folder runs as it is
set(CPACK_PACKAGE_NAME xuanshu)
set(CPACK_PACKAGE_VENDOR "The xuanshu developers")
set(CPACK_PACKAGE_CONTACT "The xuanshu developers <maintainers@users.noreply.c-seed-be9d1b12.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rate Chinese input methods by racing their code tables")
# One string, lines of at most 72 characters (Debian's control file).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "玄枢 (xuanshu) rates Chinese input methods against each other by machine\n"
  "instead of by typists: it reduces each registered code table to one code\n"
  "per character, races two methods over a contest article key by key and\n"
  "reports keys per character, speed, selections, missing characters,\n"
  "coverage, hand and finger balance and a combined speed. xuanshu-cli does\n"
  "the same without a window, for batch work.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME xuanshu-${PROJECT_VERSION})
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)

# One package per generator, each of its own component.
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_per_generator.cmake)

set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
# The windows show Chinese text: a CJK font, and one that holds the characters of the CJK
# extensions beyond the basic plane (花園明朝 B covers extension B).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei, fonts-hanazono")
# The Qt platform plugin for X is in its own package, which libqt6gui6 only recommends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
