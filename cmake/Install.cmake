# `cmake --install` and `cpack -G DEB`: the program, its plugins, what the desktop needs to list and
# start it (the desktop entry, the icons, the metainfo), all named by the application id, and the
# documentation Debian asks for.

include(GNUInstallDirs)

# Where the plugins lie, as a path from the program's folder: the plugin loader looks there.
set(quillory_installed_plugin_dir lib/quillory/plugins)
file(RELATIVE_PATH quillory_plugins_from_program /${CMAKE_INSTALL_BINDIR} /${quillory_installed_plugin_dir})
target_compile_definitions(QuilloryCore PRIVATE QUILLORY_INSTALLED_PLUGIN_DIR="${quillory_plugins_from_program}")

install(TARGETS quillory RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quillory-pdf quillory-heif quillory-textrecognition
        RUNTIME DESTINATION ${quillory_installed_plugin_dir} LIBRARY DESTINATION ${quillory_installed_plugin_dir})

# The release the metainfo lists: the project's version, dated when it was set.
set(QUILLORY_RELEASE_DATE 2026-12-17)
set(quillory_data ${PROJECT_SOURCE_DIR}/data)
configure_file(${quillory_data}/quillory.desktop.in ${PROJECT_BINARY_DIR}/data/${QUILLORY_APP_ID}.desktop @ONLY)
configure_file(${quillory_data}/quillory.metainfo.xml.in ${PROJECT_BINARY_DIR}/data/${QUILLORY_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/${QUILLORY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/data/${QUILLORY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${quillory_data}/icons/${QUILLORY_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${quillory_data}/icons/${QUILLORY_APP_ID}-symbolic.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)

# What Debian asks of every package, installed by `cmake --install` too: the copyright in the
# machine-readable format, the changelog and the manual page, these two compressed as dpkg wants
# them (the most, and without a name or time in the header). The changelog's date is the release's.
set(QUILLORY_CHANGELOG_DATE "Thu, 17 Dec 2026 00:00:00 +0000")
set(quillory_doc_dir ${PROJECT_BINARY_DIR}/data/doc)
configure_file(${quillory_data}/doc/copyright.in ${quillory_doc_dir}/copyright @ONLY)
find_program(QUILLORY_GZIP gzip REQUIRED)
set(quillory_compressed_docs)
foreach(doc changelog quillory.1)
    configure_file(${quillory_data}/doc/${doc}.in ${quillory_doc_dir}/${doc} @ONLY)
    add_custom_command(OUTPUT ${quillory_doc_dir}/${doc}.gz
                       COMMAND ${QUILLORY_GZIP} -9nkf ${quillory_doc_dir}/${doc}
                       DEPENDS ${quillory_doc_dir}/${doc}
                       COMMENT "Compressing ${doc}")
    list(APPEND quillory_compressed_docs ${quillory_doc_dir}/${doc}.gz)
endforeach()
add_custom_target(quillory-docs ALL DEPENDS ${quillory_compressed_docs})
install(FILES ${quillory_doc_dir}/copyright ${quillory_doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quillory)
install(FILES ${quillory_doc_dir}/quillory.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillory)
set(CPACK_PACKAGE_VENDOR Quillory)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Screenshot tool that captures, marks up and beautifies")
# One string (several would be a list, joined by semicolons), in lines short enough for dpkg.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Quillory lives in the tray and captures an area, a window or the whole\n"
       "screen on a global shortcut. Every capture is saved to a library of PNG\n"
       "files in the Pictures folder, where it can be annotated (arrows, text,\n"
       "blur, redaction) and beautified (backgrounds, frames, shadows) and stays\n"
       "editable.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillory <${QUILLORY_SUPPORT_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${QUILLORY_WEBSITE_URL})
# The libraries the program and plugins link come from dpkg-shlibdeps; what Qt and Tesseract load
# at run time does not show there: the X11 platform, the SVG icons, the store's SQLite driver, the
# English text model, the symbol theme and the desktop's mail opener.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, libqt6sql6-sqlite, qt6-image-formats-plugins, tesseract-ocr-eng, breeze-icon-theme, xdg-utils")
include(CPack)
