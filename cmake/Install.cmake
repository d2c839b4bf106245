# What `cmake --install` puts where, and the Debian package CPack makes of it.
include(GNUInstallDirs)

# An installed program finds its shared files from its own folder, so the
# tree may be moved to another prefix as a whole.
file(RELATIVE_PATH share_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/morvane)
target_compile_definitions(engine_core PRIVATE MORVANE_SHARE_FROM_BIN="${share_from_bin}")

set(MORVANE_APPSTREAM_ID "io.github.morvane.morvane" CACHE STRING "AppStream component id")
set(MORVANE_HOMEPAGE_URL "https://github.com/morvane/morvane" CACHE STRING "Home page named in the metainfo")
set(MORVANE_PICTURES_URL "https://raw.githubusercontent.com/morvane/morvane/main/docs" CACHE STRING
    "Where the README pictures (docs/*.png) are published: the metainfo's screenshots")
# Who builds the package answers for it, as Debian's own tools take it.
if(DEFINED ENV{DEBEMAIL})
  set(maintainer_default "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(maintainer_default "Morvane developers <morvane@users.noreply.github.com>")
endif()
set(MORVANE_MAINTAINER ${maintainer_default} CACHE STRING "Maintainer field of the Debian package")
# Build folders configured before kept the old default, an address at
# localhost that Debian's tools refuse.
if(MORVANE_MAINTAINER STREQUAL "Morvane developers <morvane@localhost>")
  set(MORVANE_MAINTAINER ${maintainer_default} CACHE STRING "Maintainer field of the Debian package" FORCE)
endif()
if(EXISTS /etc/debian_version)
  set(zsh_default ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
else()
  set(zsh_default ${CMAKE_INSTALL_DATADIR}/zsh/site-functions)
endif()
set(MORVANE_ZSH_COMPLETION_DIR ${zsh_default} CACHE STRING "Where zsh looks for the completion _mrv")

install(TARGETS mrv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${MORVANE_LANG_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/morvane/lang)
install(FILES dist/completion/mrv.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME mrv)
install(FILES dist/completion/_mrv DESTINATION ${MORVANE_ZSH_COMPLETION_DIR})
# mrv watch as a user service, off until the user enables it.
install(FILES dist/systemd/mrv-watch.service DESTINATION lib/systemd/user)
# The About window's link opens this README.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/morvane)
# What a Debian system expects beside it: the copyright, and a changelog
# (gzipped, no name or time in the gzip header) whose entry is this version.
# The date honours SOURCE_DATE_EPOCH, for builds that must be reproducible.
string(TIMESTAMP MORVANE_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(dist/debian/copyright.in ${CMAKE_BINARY_DIR}/dist/copyright @ONLY)
configure_file(dist/debian/changelog.in ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
  COMMAND sh -c "gzip -9n < '${CMAKE_BINARY_DIR}/dist/changelog' > '${CMAKE_BINARY_DIR}/dist/changelog.gz'"
  DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/dist/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/morvane)

if(MORVANE_BUILD_APP)
  install(TARGETS morvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES dist/morvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES dist/icons/morvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES dist/icons/morvane-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME morvane.png)
  endforeach()
  # The desktop's search: the program, GNOME Shell's provider file, the
  # D-Bus file that starts the program on the first call, and KRunner's
  # plugin file (Plasma 5 and 6 read the same folder).
  install(TARGETS morvane-search-provider RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES dist/search-provider/io.github.morvane.SearchProvider.ini
          DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/search-providers)
  # D-Bus starts the program by its full path, which is known only when
  # installing: /usr/local for `cmake --install`, /usr in the package.
  install(CODE "
    set(MORVANE_PROVIDER_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(service \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\")
    message(STATUS \"Installing: \${service}/io.github.morvane.SearchProvider.service\")
    configure_file(${CMAKE_SOURCE_DIR}/dist/search-provider/io.github.morvane.SearchProvider.service.in
                   \"\${service}/io.github.morvane.SearchProvider.service\" @ONLY)")
  install(FILES dist/search-provider/morvane-krunner.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/krunner/dbusplugins)
  set(metainfo ${CMAKE_BINARY_DIR}/dist/${MORVANE_APPSTREAM_ID}.metainfo.xml)
  configure_file(dist/morvane.metainfo.xml.in ${metainfo} @ONLY)
  install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# Manual pages: scdoc source, gzipped roff as Debian wants them.
find_program(SCDOC scdoc)
if(SCDOC)
  set(man_pages mrv)
  if(MORVANE_BUILD_APP)
    list(APPEND man_pages morvane morvane-search-provider)
  endif()
  set(man_outputs)
  foreach(page ${man_pages})
    set(out ${CMAKE_BINARY_DIR}/dist/${page}.1.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND sh -c "'${SCDOC}' < '${CMAKE_SOURCE_DIR}/dist/man/${page}.1.scd' | gzip -9n > '${out}'"
      DEPENDS dist/man/${page}.1.scd VERBATIM)
    list(APPEND man_outputs ${out})
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_outputs})
  install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "scdoc not found: the manual pages are neither built nor installed")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop file catalogue and offline search")
set(CPACK_PACKAGE_DESCRIPTION "Morvane catalogues the files of disks, removable media and network shares
and searches the catalogue later without reading the disks again: by name
patterns, dates and sizes, and by the text inside files, MP3 tags or photo
EXIF data. It comes as the desktop program morvane (Qt 6) and the command
mrv, over the same catalogue.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MORVANE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MORVANE_HOMEPAGE_URL})
# Dependencies come from dpkg-shlibdeps. Qt's X11 platform and picture
# plugins are loaded at run time, but Debian ships them in libqt6gui6, which
# the linked libraries pull in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libzip is loaded at run time (dlopen), which dpkg-shlibdeps cannot see:
# the package that holds the library by its SONAME is named here; the
# generated dependencies are added behind it.
find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY)
  get_filename_component(libzip_dir ${LIBZIP_FILE} DIRECTORY)
  get_filename_component(libzip_real ${libzip_dir}/${LIBZIP_SONAME} REALPATH)
  foreach(candidate ${libzip_dir}/${LIBZIP_SONAME} ${libzip_real})
    execute_process(COMMAND ${DPKG_QUERY} -S ${candidate} OUTPUT_VARIABLE libzip_owner ERROR_QUIET)
    if(libzip_owner MATCHES "^([^:, ]+)")
      break()
    endif()
  endforeach()
  if(libzip_owner MATCHES "^([^:, ]+)")
    set(libzip_package ${CMAKE_MATCH_1})
    # At least the version built against, without the Debian revision.
    execute_process(COMMAND ${DPKG_QUERY} -W -f=\${Version} ${libzip_package} OUTPUT_VARIABLE libzip_version
                    ERROR_QUIET)
    string(REGEX REPLACE "-[^-]*$" "" libzip_version "${libzip_version}")
    if(libzip_version)
      set(CPACK_DEBIAN_PACKAGE_DEPENDS "${libzip_package} (>= ${libzip_version})")
    else()
      set(CPACK_DEBIAN_PACKAGE_DEPENDS ${libzip_package})
    endif()
  else()
    message(WARNING "no package holds ${libzip_dir}/${LIBZIP_SONAME}: the Debian package will not name libzip; "
                    "archives then fail until it is installed")
  endif()
endif()
# mrv mount links libfuse3 (found by dpkg-shlibdeps) but mounts through
# fusermount3, which only the fuse3 package brings.
if(CPACK_DEBIAN_PACKAGE_DEPENDS)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", fuse3")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS fuse3)
endif()
if(MORVANE_BUILD_APP)
  # Without a colour emoji font every emoji of a file name shows as two boxes.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, fonts-noto-color-emoji")
endif()
include(CPack)

# The desktop entry and the metainfo as the desktop's own tools read them.
if(MORVANE_BUILD_TESTS AND MORVANE_BUILD_APP)
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(APPSTREAMCLI appstreamcli)
  if(DESKTOP_FILE_VALIDATE)
    add_test(NAME dist_desktop_entry COMMAND ${DESKTOP_FILE_VALIDATE} ${CMAKE_SOURCE_DIR}/dist/morvane.desktop)
    set_tests_properties(dist_desktop_entry PROPERTIES FAIL_REGULAR_EXPRESSION "error:|warning:")
  endif()
  if(APPSTREAMCLI)
    add_test(NAME dist_metainfo COMMAND ${APPSTREAMCLI} validate --no-net ${metainfo})
  endif()
endif()
