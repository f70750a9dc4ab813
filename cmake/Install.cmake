# make install: the game, its content (cooked levels, sounds and the screens' files), its icon,
# desktop entry and AppStream metadata in the usual places under the prefix. The installed game
# finds its content in <prefix>/share/tumbledown/content from its own folder (bin/). Included
# after tools/, which names the built content tree and the icon.
include(GNUInstallDirs)
install(TARGETS tumbledown RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${TD_BUILT_CONTENT}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tumbledown/content PATTERN ".stamp" EXCLUDE)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ui DESTINATION ${CMAKE_INSTALL_DATADIR}/tumbledown/content)
install(FILES ${TD_BUILT_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME io.github.tumbledown.Tumbledown.png)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/io.github.tumbledown.Tumbledown.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/io.github.tumbledown.Tumbledown.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
