# cmake --install: the host, its libraries, the bundled add-in, the example
# project and the SDK (headers and the IdeHost package) an add-in is built with.
include(CMakePackageConfigHelpers)

# The host is in the IdeHost package too (IdeHost::ide), so that an add-in's
# tests play its scripts with the installed IDE.
install(TARGETS ide EXPORT IdeHostTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ota vcl35 EXPORT IdeHostTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${OMBREX_SDK_INCLUDEDIR})
install(TARGETS ombrex3 LIBRARY DESTINATION ${OMBREX_PACKAGEDIR})

install(EXPORT IdeHostTargets NAMESPACE IdeHost:: DESTINATION ${OMBREX_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/IdeHostConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/IdeHostConfig.cmake INSTALL_DESTINATION ${OMBREX_CMAKEDIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/IdeHostConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/IdeHostConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/IdeHostConfigVersion.cmake
  DESTINATION ${OMBREX_CMAKEDIR})

# The files of the example project and its scripts, named, so that desktops
# and pictures a run left in examples/ stay behind.
file(GLOB example_files CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/examples/*.cpp ${CMAKE_SOURCE_DIR}/examples/*.h ${CMAKE_SOURCE_DIR}/examples/*.dfm
  ${CMAKE_SOURCE_DIR}/examples/*.res ${CMAKE_SOURCE_DIR}/examples/*.ombx)
install(FILES ${example_files} DESTINATION ${OMBREX_EXAMPLESDIR})
file(GLOB addin_files CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/examples/addin/CMakeLists.txt ${CMAKE_SOURCE_DIR}/examples/addin/*.cpp
  ${CMAKE_SOURCE_DIR}/examples/addin/*.h ${CMAKE_SOURCE_DIR}/examples/addin/*.ombx)
install(FILES ${addin_files} DESTINATION ${OMBREX_ADDIN_EXAMPLEDIR})

# The SDK's reference and the chapters for authors, and the manual page.
install(DIRECTORY ${CMAKE_BINARY_DIR}/${OMBREX_SDK_DOCDIR}/ DESTINATION ${OMBREX_SDK_DOCDIR})
install(FILES ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_MANDIR}/man1/ide.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/host/ombrex-ide.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/host/ombrex-ide.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
