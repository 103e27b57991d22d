# The Debian package, built with `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbilog)
set(CPACK_PACKAGE_VENDOR "The Orbilog developers")
set(CPACK_PACKAGE_CONTACT "The Orbilog developers <orbilog@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Decode and chart UoSAT-2 (UO-11) telemetry logs")
set(CPACK_PACKAGE_DESCRIPTION
    "Orbilog reads raw text telemetry of the amateur satellite UoSAT-2 (UO-11),\nchecks every field, calibrates the 60 analog channels, shows them in a grid,\ncharts one channel across all frames and lists the digital status points.\nThe headless decoder orbilog-decode prints JSON or CSV for scripts, and\norbilog-demod turns the beacon's sound into the raw log.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps finds the libraries the programs link. What Qt loads at run
# time is declared here: the platform plugins, which some releases ship in
# qt6-qpa-plugins and libqt6gui6 only recommends, so that an install without
# Recommends still starts. packaging/check-deb-runtime.sh checks that every
# file the programs load is reached through Depends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
