# cmake --install: the static libraries of the core, the mesh file reader
# and the C++ front end, their public headers and a package configuration,
# so that a project outside this tree can write
#   find_package(solidprops)
#   target_link_libraries(app PRIVATE solidprops::solidprops)  # or ::core
# and include <solidprops/solidprops.hpp> or "core/mass_properties.h" as the
# sources here do. The core's headers go to <prefix>/include/solidprops/core/
# (the reader's to .../mesh_files/), which keeps a folder named core out of
# the shared include directory; the targets add include/solidprops to their
# users' include path, and solidprops::solidprops include/ as well.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(solidprops_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/solidprops)

set_target_properties(solidprops_core PROPERTIES EXPORT_NAME core)
set_target_properties(solidprops_mesh_files PROPERTIES EXPORT_NAME mesh_files)
set_target_properties(solidprops_cpp PROPERTIES EXPORT_NAME solidprops)
install(TARGETS solidprops_core solidprops_mesh_files solidprops_cpp
  EXPORT solidpropsTargets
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
install(FILES ${PROJECT_SOURCE_DIR}/mesh_files/read_mesh.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/solidprops/mesh_files)
install(FILES ${PROJECT_SOURCE_DIR}/cpp/solidprops/solidprops.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/solidprops)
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
