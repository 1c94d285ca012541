# Where an installation puts Tamzo, relative to the prefix. Read by the build's install
# rules and by the autostart and uninstall scripts, so all three agree.
set(TAMZO_ID org.example.Tamzo)
set(TAMZO_BINDIR bin)
# The program keeps its settings file beside itself, so it gets a folder of its own.
set(TAMZO_APPDIR lib/tamzo)
set(TAMZO_DESKTOP_FILE share/applications/${TAMZO_ID}.desktop)
set(TAMZO_METAINFO_FILE share/metainfo/${TAMZO_ID}.metainfo.xml)
set(TAMZO_ICON_SIZES 16 22 24 32 48 64 128 256)
set(TAMZO_ICON_FILES)
foreach(size ${TAMZO_ICON_SIZES})
  list(APPEND TAMZO_ICON_FILES share/icons/hicolor/${size}x${size}/apps/${TAMZO_ID}.png)
endforeach()
