# Makes the Debian package of the build and checks what it holds and what it depends on.
#   cmake -D BUILD_DIR=<build folder> -D WORK_DIR=<scratch folder> -D APP_ID=<id> -P DebianPackageTest.cmake

file(REMOVE_RECURSE "${WORK_DIR}")

include("${CMAKE_CURRENT_LIST_DIR}/RunChecked.cmake")

run("cpack" cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK_DIR}")
file(GLOB packages "${WORK_DIR}/quillory_*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "Expected one package in ${WORK_DIR}, found: ${packages}")
endif()

run("dpkg-deb --field" dpkg-deb --field "${packages}" Package Section Maintainer Depends Description)
foreach(field "Package: quillory" "Section: graphics" "Maintainer: Quillory <" "\n Quillory lives in the tray[^;]*\n editable[.]\n"
              # From the libraries the program links, and from what Qt loads at run time.
              "Depends: .*libqt6widgets6" "Depends: .*libc6" "Depends: .*qt6-qpa-plugins" "Depends: .*libqt6svg6")
    if(NOT output MATCHES "${field}")
        message(SEND_ERROR "The package's fields lack \"${field}\":\n${output}")
    endif()
endforeach()

run("dpkg-deb --contents" dpkg-deb --contents "${packages}")
foreach(file ./usr/bin/quillory ./usr/lib/quillory/plugins/libquillory-textrecognition.so
             ./usr/lib/quillory/plugins/quillory-pdf ./usr/share/applications/${APP_ID}.desktop
             ./usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg ./usr/share/metainfo/${APP_ID}.metainfo.xml)
    if(NOT output MATCHES " ${file}\n")
        message(SEND_ERROR "The package lacks ${file}:\n${output}")
    endif()
endforeach()

file(REMOVE_RECURSE "${WORK_DIR}")
