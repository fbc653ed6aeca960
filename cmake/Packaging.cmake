# What `cmake --install` puts where, and the Debian package that CPack builds
# from it (`cpack --preset release`).
#
#   bin/imperial-helm                          the game
#   share/man/man6/imperial-helm.6.gz          its manual page
#   share/doc/imperial-helm/README.md          the README
#   share/doc/imperial-helm/LICENSE            the licence
#   share/doc/imperial-helm/copyright          the licence where Debian looks for it
#   share/doc/imperial-helm/changelog.gz       the package's change log, as Debian wants it

include(GNUInstallDirs)

set(IH_PACKAGE_NAME imperial-helm)
set(IH_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${IH_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${IH_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The IMPERIAL HELM PLUS developers")
set(CPACK_PACKAGE_CONTACT "The IMPERIAL HELM PLUS developers <maintainers@imperial-helm.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn-based strategy game for an 80x25 colour text screen")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# In bin/, on every user's PATH (root's included, which lacks /usr/games), as
# `cmake --install` puts it; Debian keeps its games section for /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies come from the shared libraries the game links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION
    "Two to nine countries, played by people sharing one keyboard or by the
program, run their economies year by year: taxes, harvests and the world
food market, loans from the World Market, government services, industry
and armies that they send against each other. The last country left is
the winner. Games can be saved and the year's report printed.")

install(TARGETS imperial-helm RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md LICENSE DESTINATION ${IH_DOC_DIR})

# Debian's copyright file: the licence under a line naming the package.
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE IH_LICENSE_TEXT)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/copyright
     "${IH_PACKAGE_NAME}: IMPERIAL HELM PLUS, licensed as follows.\n\n${IH_LICENSE_TEXT}")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${IH_DOC_DIR})

# The manual page and the change log are installed compressed, without a
# time stamp in the gzip header, so that the package is reproducible.
find_program(IH_GZIP gzip REQUIRED)
configure_file(cmake/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/compressed/changelog @ONLY)
configure_file(doc/imperial-helm.6 ${CMAKE_CURRENT_BINARY_DIR}/compressed/imperial-helm.6 @ONLY)
add_custom_command(
  OUTPUT compressed/changelog.gz compressed/imperial-helm.6.gz
  COMMAND ${IH_GZIP} -9nkf changelog imperial-helm.6
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/compressed/changelog
          ${CMAKE_CURRENT_BINARY_DIR}/compressed/imperial-helm.6
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/compressed
  VERBATIM)
add_custom_target(compressed_docs ALL DEPENDS compressed/changelog.gz compressed/imperial-helm.6.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/compressed/imperial-helm.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/compressed/changelog.gz DESTINATION ${IH_DOC_DIR})

include(CPack)
