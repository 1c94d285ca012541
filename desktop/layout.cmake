# Where an installation puts Tamzo, relative to the prefix (GNUInstallDirs' folders).
# Read by the build's install rules and by the autostart and uninstall scripts, so all
# three agree; a script run on its own gets GNUInstallDirs' defaults.
if(NOT DEFINED CMAKE_INSTALL_BINDIR)
  set(CMAKE_INSTALL_BINDIR bin)
  set(CMAKE_INSTALL_LIBDIR lib)
  set(CMAKE_INSTALL_DATADIR share)
  set(CMAKE_INSTALL_MANDIR share/man)
  set(CMAKE_INSTALL_DOCDIR share/doc/tamzo)
endif()
set(TAMZO_ID org.example.Tamzo)
set(TAMZO_BINDIR ${CMAKE_INSTALL_BINDIR})
# The program keeps its settings file beside itself, so it gets a folder of its own.
set(TAMZO_APPDIR ${CMAKE_INSTALL_LIBDIR}/tamzo)
set(TAMZO_DESKTOP_FILE ${CMAKE_INSTALL_DATADIR}/applications/${TAMZO_ID}.desktop)
set(TAMZO_METAINFO_FILE ${CMAKE_INSTALL_DATADIR}/metainfo/${TAMZO_ID}.metainfo.xml)
set(TAMZO_MAN_FILE ${CMAKE_INSTALL_MANDIR}/man1/tamzo.1)
set(TAMZO_LICENSE_FILE ${CMAKE_INSTALL_DOCDIR}/LICENSE)
# Our own words in other languages, one tamzo_<language>.qm file each (the languages
# are listed in translations/).
set(TAMZO_TRANSLATIONSDIR ${CMAKE_INSTALL_DATADIR}/tamzo/translations)
set(TAMZO_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TAMZO_ICON_FILES)
foreach(size ${TAMZO_ICON_SIZES})
  list(APPEND TAMZO_ICON_FILES
    ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps/${TAMZO_ID}.png)
endforeach()
