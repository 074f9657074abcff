# The Debian package of the installed product: `cpack -G DEB` in a build
# directory writes ranveko_<version>_<arch>.deb, installed under /usr so that
# the editor finds its data in /usr/share/ranveko. The libraries it links come
# from dpkg-shlibdeps (packages dpkg-dev and file); what it opens at run time
# rather than links is named here.
set(CPACK_PACKAGE_NAME ranveko)
set(CPACK_PACKAGE_VENDOR "RANVEKO")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "RANVEKO - specification editor for heating and ventilation designs")
set(CPACK_PACKAGE_DESCRIPTION "A desktop editor for the specification of equipment, products and materials \
of a heating and ventilation design: the specification table, the product base, templates and blocks, \
drawing export (DXF), the printed form and its exports. Includes the command-line tool ranveko-cli.")
set(CPACK_PACKAGE_CONTACT "RANVEKO <ranveko@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sheets' face (Arial's metrics), the interface's face, the TIFF writer.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core, qt6-image-formats-plugins")
# The toolkit's own dialogs in Russian; files and mail handed to the desktop; the command pictures.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, adwaita-icon-theme")
set(CPACK_GENERATOR DEB)
include(CPack)
