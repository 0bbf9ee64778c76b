# cmake --install: the host, its libraries, the bundled add-in, the example
# project and the SDK (headers and the IdeHost package) an add-in is built with.
# Two components, one .deb each: runtime (what runs) and dev (the SDK); a rule
# that names none is the runtime's.
include(CMakePackageConfigHelpers)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME runtime)

# The host is in the IdeHost package too (IdeHost::ide, the installed
# ombrex-ide), so that an add-in's tests play its scripts with the installed IDE.
set_target_properties(ombrex-ide PROPERTIES EXPORT_NAME ide)
install(TARGETS ombrex-ide EXPORT IdeHostTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(TARGETS ota vcl35 EXPORT IdeHostTargets
  LIBRARY DESTINATION ${OMBREX_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
  FILE_SET HEADERS DESTINATION ${OMBREX_SDK_INCLUDEDIR} COMPONENT dev)
install(TARGETS ombrex3 LIBRARY DESTINATION ${OMBREX_PACKAGEDIR} COMPONENT runtime)

install(EXPORT IdeHostTargets NAMESPACE IdeHost:: DESTINATION ${OMBREX_CMAKEDIR} COMPONENT dev)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/IdeHostConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/IdeHostConfig.cmake INSTALL_DESTINATION ${OMBREX_CMAKEDIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/IdeHostConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/IdeHostConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/IdeHostConfigVersion.cmake
  DESTINATION ${OMBREX_CMAKEDIR} COMPONENT dev)

# The files of the example project and its scripts, named, so that desktops
# and pictures a run left in examples/ stay behind.
file(GLOB example_files CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/examples/*.cpp ${CMAKE_SOURCE_DIR}/examples/*.h ${CMAKE_SOURCE_DIR}/examples/*.dfm
  ${CMAKE_SOURCE_DIR}/examples/*.res ${CMAKE_SOURCE_DIR}/examples/*.ombx)
install(FILES ${example_files} DESTINATION ${OMBREX_EXAMPLESDIR})
file(GLOB addin_files CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/examples/addin/CMakeLists.txt ${CMAKE_SOURCE_DIR}/examples/addin/*.cpp
  ${CMAKE_SOURCE_DIR}/examples/addin/*.h ${CMAKE_SOURCE_DIR}/examples/addin/*.ombx)
install(FILES ${addin_files} DESTINATION ${OMBREX_ADDIN_EXAMPLEDIR} COMPONENT dev)

# The SDK's reference and the chapters for authors, and the manual page.
install(DIRECTORY ${CMAKE_BINARY_DIR}/${OMBREX_SDK_DOCDIR}/ DESTINATION ${OMBREX_SDK_DOCDIR} COMPONENT dev)
install(FILES ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_MANDIR}/man1/ombrex-ide.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# What a distribution's package carries for each of its packages: the
# copyright, and the changelog compressed without a name or a time in it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
execute_process(COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/debian/changelog OUTPUT_FILE ${CMAKE_BINARY_DIR}/debian/changelog.gz
                COMMAND_ERROR_IS_FATAL ANY)
foreach(package runtime:ombrex-ide dev:ombrex-ide-dev)
  string(REPLACE ":" ";" package ${package})
  list(GET package 0 component)
  list(GET package 1 name)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name} COMPONENT ${component})
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/host/ombrex-ide.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/host/ombrex-ide.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
