# cpack: a .tar.gz of the install (relocatable, unpack anywhere) and a .deb.
set(CPACK_PACKAGE_NAME ombrex-ide)
set(CPACK_PACKAGE_VENDOR "Ombrex")
set(CPACK_PACKAGE_CONTACT "Ombrex maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "IDE host for design-time packages, with the Ombrex 3 add-in and an SDK")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
find_program(OMBREX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(OMBREX_DPKG_SHLIBDEPS)
  set(CPACK_GENERATOR TGZ DEB)
else()
  message(STATUS "cpack makes no .deb: it needs dpkg-shlibdeps (Debian: dpkg-dev)")
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# dpkg-shlibdeps works out the Qt and C++ runtime dependencies; our own
# libraries are in the package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
# Building an add-in against the SDK needs these too.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-base-dev, cmake, g++")
include(CPack)
