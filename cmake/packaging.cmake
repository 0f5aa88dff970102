# A Debian package of the game, the bank tool, the bundled bank and the man
# pages, installed under the prefix the build was configured for, so that the
# place compiled into the game and named in its manual page is where the
# bank is:
#   cmake -S . -B build -DCMAKE_INSTALL_PREFIX=/usr && cmake --build build --target package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quizroom)
set(CPACK_PACKAGE_VENDOR "quizroom")
set(CPACK_PACKAGE_CONTACT "quizroom developers <quizroom@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MENTALIZA, a Spanish party quiz for the text terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "One to four players or teams share one keyboard and answer questions from a bank \
on disk against a visible countdown, with tunes, panels and a ranked results table.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL, civetweb and libqrencode are loaded at run time, so dpkg-shlibdeps
# does not see them: the game plays silent without SDL, but a family's game
# wants its sound; the room needs the other two.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libcivetweb1, libqrencode4")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
