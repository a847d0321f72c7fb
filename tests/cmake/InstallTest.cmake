# Installs the build into a temporary root and checks the tree as a desktop would use it: the
# program runs from there and loads its plugins from there, and the desktop entry and metainfo pass
# the freedesktop validators.
#   cmake -D BUILD_DIR=<build folder> -D WORK_DIR=<scratch folder> -D APP_ID=<id> -P InstallTest.cmake

set(root "${WORK_DIR}/root")
file(REMOVE_RECURSE "${WORK_DIR}")

include("${CMAKE_CURRENT_LIST_DIR}/RunChecked.cmake")

run("The install" "${CMAKE_COMMAND}" -E env "DESTDIR=${root}" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr)

set(usr "${root}/usr")
foreach(file bin/quillory
             lib/quillory/plugins/libquillory-heif.so
             lib/quillory/plugins/libquillory-textrecognition.so
             lib/quillory/plugins/quillory-pdf
             share/applications/${APP_ID}.desktop
             share/metainfo/${APP_ID}.metainfo.xml
             share/icons/hicolor/scalable/apps/${APP_ID}.svg
             share/icons/hicolor/symbolic/apps/${APP_ID}-symbolic.svg
             share/doc/quillory/copyright
             share/doc/quillory/changelog.gz
             share/man/man1/quillory.1.gz)
    if(NOT EXISTS "${usr}/${file}")
        message(SEND_ERROR "${file} was not installed")
    endif()
endforeach()

run("desktop-file-validate" desktop-file-validate "${usr}/share/applications/${APP_ID}.desktop")
# Hints pass: the entry is listed under both Graphics and Utility on purpose.
if(output MATCHES "warning:")
    message(SEND_ERROR "desktop-file-validate warns:\n${output}")
endif()
run("appstreamcli validate" appstreamcli validate --no-net --pedantic "${usr}/share/metainfo/${APP_ID}.metainfo.xml")

# The program runs from the install and loads its plugins from there: the install's folder comes
# before the build folder's, and the check lists the first folder that holds plugins.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen QUILLORY_PLUGIN_CHECK=1
                        ASAN_OPTIONS=detect_leaks=0 "${usr}/bin/quillory" --version
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output MATCHES "^Quillory [0-9]")
    message(FATAL_ERROR "The installed program's check failed (${result}):\n${output}${errors}")
endif()
foreach(plugin libquillory-heif.so libquillory-textrecognition.so quillory-pdf)
    if(NOT output MATCHES "\nok ${usr}/lib/quillory/plugins/${plugin}\n")
        message(SEND_ERROR "The installed program did not load ${plugin} from the install:\n${output}")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
