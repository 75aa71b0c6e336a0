# cmake --install: the core's public headers and static library with a
# package configuration, so that a project outside this tree can write
#   find_package(solidprops)
#   target_link_libraries(app PRIVATE solidprops::core)
# and include "core/mass_properties.h" as the sources here do. The header
# goes to <prefix>/include/solidprops/core/, which keeps a folder named core
# out of the shared include directory; the target adds include/solidprops
# to its users' include path.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(solidprops_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/solidprops)

set_target_properties(solidprops_core PROPERTIES EXPORT_NAME core)
install(TARGETS solidprops_core EXPORT solidpropsTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The public interface, standard library only: the corner operations
# (mass_properties.h, which includes the others), the checked mesh operation,
# the closure check and the records they share. The other headers of core/
# are internal to the library.
install(FILES
  ${PROJECT_SOURCE_DIR}/core/mass_properties.h
  ${PROJECT_SOURCE_DIR}/core/mesh_operation.h
  ${PROJECT_SOURCE_DIR}/core/hessian_operation.h
  ${PROJECT_SOURCE_DIR}/core/records.h
  ${PROJECT_SOURCE_DIR}/core/surface_closure.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/solidprops/core)
install(EXPORT solidpropsTargets
  NAMESPACE solidprops::
  DESTINATION ${solidprops_config_dir})

configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/solidpropsConfig.cmake.in
  ${PROJECT_BINARY_DIR}/solidpropsConfig.cmake
  INSTALL_DESTINATION ${solidprops_config_dir})
# 0.x: a minor version may change the interface.
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/solidpropsConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/solidpropsConfig.cmake
  ${PROJECT_BINARY_DIR}/solidpropsConfigVersion.cmake
  DESTINATION ${solidprops_config_dir})
