# Where everything goes, in the build tree and in an install alike: the build
# tree has the install's layout, so the host finds its add-in and its example
# project the same way in both, relative to its own folder.
include(GNUInstallDirs)

foreach(dir BINDIR LIBDIR DATADIR INCLUDEDIR MANDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    message(FATAL_ERROR "CMAKE_INSTALL_${dir} must be relative to the prefix: the install is relocatable")
  endif()
endforeach()

# The libraries' folder of this machine's architecture (lib/x86_64-linux-gnu
# on Debian), whatever the prefix; GNUInstallDirs says so for /usr only.
set(OMBREX_ARCH_LIBDIR ${CMAKE_INSTALL_LIBDIR})
if(CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR STREQUAL "lib")
  set(OMBREX_ARCH_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
# The host's private libraries (ota, vcl35) and the bundled add-in, in a folder
# of the product's: they are no system libraries, so they take no ldconfig.
set(OMBREX_LIBDIR ${OMBREX_ARCH_LIBDIR}/ombrex-ide)
set(OMBREX_PACKAGEDIR ${OMBREX_LIBDIR})
# The example project, and the add-in to start from.
set(OMBREX_EXAMPLESDIR ${CMAKE_INSTALL_DATADIR}/ombrex-ide/examples)
set(OMBREX_ADDIN_EXAMPLEDIR ${CMAKE_INSTALL_DATADIR}/ombrex-ide/addin)
# The SDK: headers, flat, as an add-in includes them, and the CMake package.
set(OMBREX_SDK_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/ombrex-ide)
set(OMBREX_CMAKEDIR ${OMBREX_ARCH_LIBDIR}/cmake/IdeHost)
# The SDK's documents, where a package of the SDK (ombrex-ide-dev) keeps its own.
set(OMBREX_SDK_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/ombrex-ide-dev)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_BINDIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${OMBREX_LIBDIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})

# "to" seen from "from", both relative to the prefix.
function(ombrex_relative_path out from to)
  file(RELATIVE_PATH rel /prefix/${from} /prefix/${to})
  if(rel STREQUAL "")
    set(rel .)
  endif()
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

ombrex_relative_path(OMBREX_BIN_TO_PACKAGEDIR ${CMAKE_INSTALL_BINDIR} ${OMBREX_PACKAGEDIR})
ombrex_relative_path(OMBREX_BIN_TO_EXAMPLESDIR ${CMAKE_INSTALL_BINDIR} ${OMBREX_EXAMPLESDIR})

# Programs find our libraries relative to themselves ($ORIGIN), never through
# an absolute path; a library outside the system's folders (Qt in /opt, say)
# stays found through the link path.
ombrex_relative_path(bin_to_lib ${CMAKE_INSTALL_BINDIR} ${OMBREX_LIBDIR})
set(CMAKE_BUILD_RPATH "\$ORIGIN/${bin_to_lib}")
set(CMAKE_INSTALL_RPATH "\$ORIGIN/${bin_to_lib}")
set(CMAKE_INSTALL_RPATH_USE_LINK_PATH ON)

# A library that lives in DIR (relative to the prefix) finds ours the same way.
function(ombrex_rpath target dir)
  ombrex_relative_path(rel ${dir} ${OMBREX_LIBDIR})
  set_target_properties(${target} PROPERTIES BUILD_RPATH "\$ORIGIN/${rel}" INSTALL_RPATH "\$ORIGIN/${rel}")
endfunction()

# The example project in the build tree is the one in the sources, so that
# scripts/run opens examples/ as before.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/ombrex-ide)
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/examples ${CMAKE_BINARY_DIR}/${OMBREX_EXAMPLESDIR} SYMBOLIC)
