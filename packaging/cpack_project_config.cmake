# Read by cpack as it starts each package (CPACK_PROJECT_CONFIG_FILE), in the
# environment cpack runs in.

if(CPACK_GENERATOR STREQUAL "DEB")
  # The package names whoever makes it as its maintainer, as Debian's own tools
  # (debchange, dh_make) take them: DEBFULLNAME, else NAME, and DEBEMAIL, else EMAIL;
  # DEBEMAIL may also hold "Full Name <address>". The project has no address of its
  # own and none is made up, so without one no package is made: lintian refuses a
  # maintainer without an address, in the control file and in the changelog.
  set(maintainer_name "$ENV{DEBFULLNAME}")
  if(maintainer_name STREQUAL "")
    set(maintainer_name "$ENV{NAME}")
  endif()
  set(maintainer_mail "$ENV{DEBEMAIL}")
  if(maintainer_mail STREQUAL "")
    set(maintainer_mail "$ENV{EMAIL}")
  endif()
  if(maintainer_mail MATCHES "^(.*[^ ]) *<([^<>]*)>$")
    if(maintainer_name STREQUAL "")
      set(maintainer_name "${CMAKE_MATCH_1}")
    endif()
    set(maintainer_mail "${CMAKE_MATCH_2}")
  endif()
  if(maintainer_name STREQUAL "" OR NOT maintainer_mail MATCHES "^[^@ <>]+@[^@ <>]+$")
    message(FATAL_ERROR
      "The package names its maintainer, and none is known: set DEBFULLNAME to your name "
      "and DEBEMAIL to your mail address, as Debian's own tools take them, for example\n"
      "  DEBFULLNAME='Ada Lovelace' DEBEMAIL=ada@example.org cpack -G DEB")
  endif()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${maintainer_name} <${maintainer_mail}>")

  # Without dpkg-shlibdeps cpack would make a package with no dependencies at all.
  find_program(MORAPACK_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT MORAPACK_DPKG_SHLIBDEPS)
    message(FATAL_ERROR
      "dpkg-shlibdeps is missing, so the package's dependencies cannot be computed: install "
      "dpkg-dev (scripts/setup.sh package installs it)")
  endif()
endif()
