# The Debian package (`make deb`): what `cmake --install` puts under /usr, with the dependencies
# that dpkg-shlibdeps reads off the program.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marjolet)
set(CPACK_PACKAGE_VERSION ${MARJOLET_VERSION})
set(CPACK_PACKAGE_VENDOR "The Marjolet developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "recipe book for the desktop")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${MARJOLET_VERSION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Marjolet developers <${MARJOLET_CONTACT_ADDRESS}>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MARJOLET_WEB_PAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the features need and the dependencies do not bring: a Secret Service provider keeps the
# mail login's password in the keyring, and Liberation Mono stands in for the default print font,
# Courier New; spelling is checked with whatever Hunspell dictionary is installed (the virtual
# package every Debian one provides), American English when there is none.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gnome-keyring | kwalletmanager, fonts-liberation, hunspell-en-us | hunspell-dictionary")
# The long description; the summary above is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Marjolet keeps recipes, each a small file of its own with its date, name,
ingredients, directions and where it came from. It finds and replaces words
in a recipe, prints it in a chosen style, e-mails it to a friend through the
user's own mail server and keeps recipes in categories.")
include(CPack)
