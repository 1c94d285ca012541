# Starts the strip with the desktop session: a copy of the installed menu entry in the
# session's autostart folder. Run with -D PREFIX=... -D AUTOSTART_DIR=...; honours DESTDIR.
include(${CMAKE_CURRENT_LIST_DIR}/layout.cmake)
foreach(var PREFIX AUTOSTART_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "autostart.cmake: ${var} is not set")
  endif()
endforeach()

set(entry "$ENV{DESTDIR}${PREFIX}/${TAMZO_DESKTOP_FILE}")
if(NOT EXISTS "${entry}")
  message(FATAL_ERROR "No menu entry at ${entry}: install Tamzo first (make install)")
endif()
set(folder "$ENV{DESTDIR}${AUTOSTART_DIR}")
file(MAKE_DIRECTORY "${folder}")
file(COPY_FILE "${entry}" "${folder}/${TAMZO_ID}.desktop")
message(STATUS "Installing: ${folder}/${TAMZO_ID}.desktop")
