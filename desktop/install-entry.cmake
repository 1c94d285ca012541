# Runs while installing, when the prefix is final: puts the link on the PATH and the
# menu entry. Expects TAMZO_DESKTOP_TEMPLATE.
include(${CMAKE_CURRENT_LIST_DIR}/layout.cmake)

set(link "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TAMZO_BINDIR}/tamzo")
# Relative, so the link still holds inside a packager's staging folder.
file(RELATIVE_PATH target "/${TAMZO_BINDIR}" "/${TAMZO_APPDIR}/tamzo")
get_filename_component(link_dir "${link}" DIRECTORY)
file(MAKE_DIRECTORY "${link_dir}")
message(STATUS "Installing: ${link} -> ${target}")
file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")

# The menu starts the program by its full path, so the entry works before the
# session's PATH holds the link's folder. Quoted and escaped as freedesktop.org's
# Desktop Entry format asks of an Exec line.
set(exec "${CMAKE_INSTALL_PREFIX}/${TAMZO_BINDIR}/tamzo")
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\n" "\\n" exec "${exec}")
string(REPLACE "\t" "\\t" exec "${exec}")
set(TAMZO_EXEC "${exec}")

# Written in place: the build folder may belong to someone else than the installer.
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${TAMZO_DESKTOP_FILE}")
message(STATUS "Installing: ${entry}")
configure_file("${TAMZO_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
