# cpack: a .tar.gz of the install (relocatable, unpack anywhere) and the .debs
# a distribution would take: ombrex-ide (the command, its private libraries,
# the bundled add-in and the example project), ombrex-ide-dev (the SDK: headers,
# the CMake package, the add-in to start from and the documents) and
# ombrex-ide-dbgsym (the debug symbols stripped from the first).
set(CPACK_PACKAGE_NAME ombrex-ide)
set(CPACK_PACKAGE_VENDOR "Ombrex")
set(CPACK_PACKAGE_CONTACT "Ombrex maintainers <maintainers@ombrex.example.org>")
# No CPACK_PACKAGE_DESCRIPTION_SUMMARY: cpack would put it before each
# package's own synopsis (the first line of its description below).
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
find_program(OMBREX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(OMBREX_DPKG_SHLIBDEPS)
  set(CPACK_GENERATOR TGZ DEB)
else()
  message(STATUS "cpack makes no .deb: it needs dpkg-shlibdeps (Debian: dpkg-dev)")
  set(CPACK_GENERATOR TGZ)
endif()
# One archive of everything; one .deb a component.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://ombrex.example.org/")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ombrex-ide)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "IDE host for design-time packages, with the Ombrex 3 add-in
ombrex-ide is a small IDE over a project folder on disk: a main window with
a menu bar, a code editor, a form preview and a message pane. It loads
design-time packages (add-ins), implements the Open Tools API they call and
does for real, on the project's files, what each operation asks.

The Ombrex 3 add-in comes with it: its Tool Services dialog calls every
operation of the API and opens inspectors on what they hand back. For add-in
authors the host keeps a trace of every call, a list of the interfaces still
referenced, fault injection, and a recorder and player of scripted sessions.")
# dpkg-shlibdeps works out the Qt and C++ runtime dependencies; our own
# libraries are private, in the package's own folder.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/${OMBREX_LIBDIR})
# The binaries are stripped; their symbols go into ombrex-ide-dbgsym.
set(CPACK_DEBIAN_RUNTIME_DEBUGINFO_PACKAGE ON)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ombrex-ide-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION "SDK for add-ins of the ombrex-ide IDE host
The headers of the Open Tools API and of the class library an add-in is
built with, the IdeHost CMake package that finds them, an add-in of its own
to start from (with a script that plays it), an HTML reference of the SDK
and the chapters for add-in authors.")
# Building an add-in takes Qt's and the compiler's development packages too.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "ombrex-ide (= ${PROJECT_VERSION}), qt6-base-dev")
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "cmake, g++")
include(CPack)
