# Removes what `make install` and `make install-autostart` put in place. The settings
# file beside the program is the user's and stays, and with it the program's folder.
# Run with -D PREFIX=... -D AUTOSTART_DIR=...; honours DESTDIR.
include(${CMAKE_CURRENT_LIST_DIR}/layout.cmake)
foreach(var PREFIX AUTOSTART_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "uninstall.cmake: ${var} is not set")
  endif()
endforeach()

set(root "$ENV{DESTDIR}${PREFIX}")
set(files ${TAMZO_BINDIR}/tamzo ${TAMZO_APPDIR}/tamzo ${TAMZO_DESKTOP_FILE}
  ${TAMZO_METAINFO_FILE} ${TAMZO_ICON_FILES} ${TAMZO_MAN_FILE} ${TAMZO_LICENSE_FILE})
list(TRANSFORM files PREPEND "${root}/")
# The translations' folder is ours: every language in it, those of an earlier version too.
file(GLOB translations "${root}/${TAMZO_TRANSLATIONSDIR}/tamzo_*.qm")
list(APPEND files ${translations})
list(APPEND files "$ENV{DESTDIR}${AUTOSTART_DIR}/${TAMZO_ID}.desktop")
foreach(file ${files})
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
    message(STATUS "Removed: ${file}")
  endif()
endforeach()

# Our own folders, once empty: the doc folder, and the translations' with its parent.
get_filename_component(docs "${root}/${TAMZO_LICENSE_FILE}" DIRECTORY)
get_filename_component(words "${root}/${TAMZO_TRANSLATIONSDIR}" DIRECTORY)
foreach(dir "${docs}" "${root}/${TAMZO_TRANSLATIONSDIR}" "${words}")
  if(IS_DIRECTORY "${dir}")
    file(GLOB left LIST_DIRECTORIES true "${dir}/*")
    if(NOT left)
      file(REMOVE_RECURSE "${dir}")
    endif()
  endif()
endforeach()

set(folder "${root}/${TAMZO_APPDIR}")
if(IS_DIRECTORY "${folder}")
  file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  foreach(entry ${left})
    message(STATUS "Kept: ${entry}")
  endforeach()
  if(NOT left)
    file(REMOVE_RECURSE "${folder}")
    message(STATUS "Removed: ${folder}")
  endif()
endif()
