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
             ./usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg ./usr/share/metainfo/${APP_ID}.metainfo.xml
             ./usr/share/doc/quillory/copyright ./usr/share/doc/quillory/changelog.gz
             ./usr/share/man/man1/quillory.1.gz)
    if(NOT output MATCHES " ${file}\n")
        message(SEND_ERROR "The package lacks ${file}:\n${output}")
    endif()
endforeach()

# The documentation Debian asks for, as its tools read it.
set(root "${WORK_DIR}/root")
run("dpkg-deb --extract" dpkg-deb --extract "${packages}" "${root}")
run("dpkg-deb --field Version" dpkg-deb --field "${packages}" Version)
string(STRIP "${output}" version)
file(READ "${root}/usr/share/doc/quillory/copyright" copyright)
foreach(field "^Format: https://www[.]debian[.]org/doc/packaging-manuals/copyright-format/1[.]0/\n"
              "\nUpstream-Name: Quillory\n" "\n\nFiles: [*]\nCopyright: [^\n]+\nLicense: [^\n]+\n")
    if(NOT copyright MATCHES "${field}")
        message(SEND_ERROR "The copyright file lacks \"${field}\":\n${copyright}")
    endif()
endforeach()
run("The changelog's reading" dpkg-parsechangelog --show-field Version
    --file "${root}/usr/share/doc/quillory/changelog.gz")
if(NOT output STREQUAL "${version}\n")
    message(SEND_ERROR "The changelog's version is not the package's ${version}: ${output}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env MANWIDTH=80 LC_ALL=C.UTF-8
                        man --warnings -E UTF-8 -l "${root}/usr/share/man/man1/quillory.1.gz"
                RESULT_VARIABLE result OUTPUT_VARIABLE manual ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "" OR NOT manual MATCHES "--capture area")
    message(SEND_ERROR "The manual page does not read cleanly (${result}):\n${warnings}${manual}")
endif()

# Debian's own checker, where it is installed: no errors.
find_program(lintian lintian)
if(lintian)
    execute_process(COMMAND "${lintian}" --fail-on error "${packages}" RESULT_VARIABLE result
                    OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(SEND_ERROR "lintian finds errors (${result}):\n${output}${errors}")
    endif()
else()
    message(STATUS "lintian is not installed: its check is skipped")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
