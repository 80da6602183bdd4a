# Installing the library: `cmake --install <build> --prefix <dir>` lays out
#
#   include/kiv/...             the public headers (src/ without private headers)
#   lib/lib<name>.so*           the platform libraries and the three packages,
#                               versioned (soname lib<name>.so.<major>)
#   lib/cmake/KIV/              the CMake package: find_package(KIV) gives the
#                               imported targets KIV::KIV30, KIV::KIVDB30,
#                               KIV::dclKIVxx and KIV::plat_core ... KIV::plat_db
#   lib/pkgconfig/*.pc          kivplatform, kiv30, kivdb30, dclkivxx
#
# The tree is relocatable: libraries find each other through $ORIGIN, the
# CMake package and the pkg-config files compute the prefix from where they
# lie. Resources are compiled into the libraries; fonts come from the system.
# The unversioned library links are installed with the run-time files, not
# only with the development files: packages are loaded by name at run time
# (LoadPackage("KIVDB30") opens libKIVDB30.so).
#
# `cpack -G DEB` in the build tree makes two Debian packages from the same
# install rules: the run-time libraries (component Runtime) and the headers,
# CMake package and pkg-config files (component Development).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KIV_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/KIV)
set(KIV_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# kiv_install_library(<target>): version, run path and install rule of one
# library of the product; it joins the export set KIVTargets.
function(kiv_install_library name)
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "SHARED_LIBRARY")
    set_target_properties(${name} PROPERTIES
      VERSION ${PROJECT_VERSION}
      SOVERSION ${PROJECT_VERSION_MAJOR}
      INSTALL_RPATH "$ORIGIN")
  endif()
  # A sanitized library needs its runtime first in every program that loads it.
  if(KIV_SANITIZE)
    target_link_options(${name} INTERFACE ${KIV_SANITIZER_FLAGS})
  endif()
  install(TARGETS ${name} EXPORT KIVTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  set_property(GLOBAL APPEND PROPERTY KIV_INSTALLED_LIBRARIES ${name})
endfunction()

# kiv_install_package_files(): the headers, the CMake package, the pkg-config
# files and the Debian packaging. Called once, after every library is defined.
function(kiv_install_package_files)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kiv
    COMPONENT Development
    FILES_MATCHING PATTERN "*.h"
    PATTERN "*Private.h" EXCLUDE
    PATTERN "resources" EXCLUDE)

  install(EXPORT KIVTargets
    NAMESPACE KIV::
    DESTINATION ${KIV_INSTALL_CMAKEDIR}
    COMPONENT Development)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KIVConfig.cmake.in
    ${CMAKE_BINARY_DIR}/KIVConfig.cmake
    INSTALL_DESTINATION ${KIV_INSTALL_CMAKEDIR})
  write_basic_package_version_file(${CMAKE_BINARY_DIR}/KIVConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMajorVersion)
  install(FILES ${CMAKE_BINARY_DIR}/KIVConfig.cmake ${CMAKE_BINARY_DIR}/KIVConfigVersion.cmake
    DESTINATION ${KIV_INSTALL_CMAKEDIR}
    COMPONENT Development)

  # pkg-config: the prefix is found from the .pc file's own folder.
  file(RELATIVE_PATH KIV_PC_TO_PREFIX "/prefix/${KIV_INSTALL_PKGCONFIGDIR}" "/prefix")
  string(REGEX REPLACE "/$" "" KIV_PC_TO_PREFIX "${KIV_PC_TO_PREFIX}")
  set(KIV_PC_EXTRA_LIBS "")
  if(KIV_SANITIZE)
    list(JOIN KIV_SANITIZER_FLAGS " " KIV_PC_EXTRA_LIBS)
  endif()
  get_property(installed GLOBAL PROPERTY KIV_INSTALLED_LIBRARIES)
  # Platform libraries, most dependent first, as the linker wants them.
  set(KIV_PC_PLATFORM_LIBS "")
  foreach(lib plat_dbctrls plat_mm plat_db plat_stdctrls plat_ui plat_backends plat_gfx plat_core)
    if(lib IN_LIST installed)
      string(APPEND KIV_PC_PLATFORM_LIBS " -l${lib}")
    endif()
  endforeach()
  foreach(pc kivplatform kiv30 kivdb30 dclkivxx)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/pkgconfig/${pc}.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${pc}.pc
      DESTINATION ${KIV_INSTALL_PKGCONFIGDIR}
      COMPONENT Development)
  endforeach()

  # Debian packages: `cpack -G DEB` in the build tree.
  set(CPACK_PACKAGE_NAME "kiv")
  set(CPACK_PACKAGE_VENDOR "KIV developers")
  set(CPACK_PACKAGE_CONTACT "KIV developers <kiv@localhost>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "KIV component library for business applications")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}.0)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Runtime Development)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME "libkiv3")
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
  # What the libraries need at run time, by Debian package name.
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, libfreetype6, libfontconfig1, fonts-liberation2 | fonts-dejavu-core, libpng16-16, zlib1g, libsqlite3-0, libpq5, libx11-6, libxext6, libasound2")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME "libkiv-dev")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libkiv3 (= ${PROJECT_VERSION}.0), g++ (>= 4:12)")
  set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "run-time libraries: the platform layer and the packages KIV30, KIVDB30, dclKIVxx")
  set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "headers, CMake package and pkg-config files")
  include(CPack)
endfunction()
