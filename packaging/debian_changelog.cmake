# Run by cpack while it stages the package (CPACK_INSTALL_SCRIPTS), never by a plain
# installation: the Debian changelog, gzipped without a time stamp as Debian wants it,
# whose trailer names the package's maintainer (cpack_project_config.cmake).

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
# cpack stages the package under DESTDIR; without it this would write into the system.
if("$ENV{DESTDIR}" STREQUAL "")
  message(FATAL_ERROR "The Debian changelog is written only into a package cpack stages")
endif()
set(folder "$ENV{DESTDIR}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_MORAPACK_DOC_FOLDER}")
file(READ "${CPACK_MORAPACK_CHANGELOG_TEMPLATE}" changelog)
string(CONFIGURE "${changelog}" changelog @ONLY)
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${folder}/changelog.Debian" "${changelog}")
execute_process(COMMAND gzip -9 -n -f "${folder}/changelog.Debian" RESULT_VARIABLE gzipped)
if(NOT gzipped EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${folder}/changelog.Debian")
endif()
file(CHMOD "${folder}/changelog.Debian.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
