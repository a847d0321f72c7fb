# Tries values of the build settings on cmake/BuildSettings.cmake alone, in script mode: each row
# gives the variable a refused configure must name (or "pass") and the -D arguments.
#   cmake -P tests/cmake/BuildSettingsTest.cmake

set(settings_script "${CMAKE_CURRENT_LIST_DIR}/../../cmake/BuildSettings.cmake")
set(failures 0)

function(expect refused_variable)
    execute_process(COMMAND "${CMAKE_COMMAND}" ${ARGN} -P "${settings_script}"
                    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
    if(refused_variable STREQUAL "pass")
        if(NOT result EQUAL 0)
            message(SEND_ERROR "${ARGN}: refused, expected to pass:\n${errors}")
            math(EXPR failures "${failures} + 1")
        endif()
    elseif(result EQUAL 0)
        message(SEND_ERROR "${ARGN}: passed, expected a refusal naming ${refused_variable}")
        math(EXPR failures "${failures} + 1")
    elseif(NOT errors MATCHES "${refused_variable}")
        message(SEND_ERROR "${ARGN}: refused without naming ${refused_variable}:\n${errors}")
        math(EXPR failures "${failures} + 1")
    endif()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

set(real_store -DQUILLORY_STORE_URL=https://apps.example.org -DQUILLORY_APP_STORE_ID=1234567890)

expect(pass)
expect(pass -DQUILLORY_DISTRIBUTION=Web)
expect(pass -DQUILLORY_DISTRIBUTION=store ${real_store})
expect(QUILLORY_STORE_URL -DQUILLORY_DISTRIBUTION=store -DQUILLORY_APP_STORE_ID=1234567890)
expect(QUILLORY_APP_STORE_ID -DQUILLORY_DISTRIBUTION=store -DQUILLORY_STORE_URL=https://apps.example.org)
expect(QUILLORY_STORE_URL -DQUILLORY_DISTRIBUTION= -DQUILLORY_APP_STORE_ID=1234567890)
expect(QUILLORY_SUPPORT_EMAIL -DQUILLORY_SUPPORT_EMAIL=support.quillory.example)
expect(QUILLORY_WEBSITE_URL -DQUILLORY_WEBSITE_URL=https://quillory.example/home)
expect(QUILLORY_APP_STORE_ID -DQUILLORY_APP_STORE_ID=12a4)
expect(QUILLORY_BUILD_NUMBER "-DQUILLORY_BUILD_NUMBER=1\"; int x")
expect(pass -DQUILLORY_UPDATE_FEED=https://updates.quillory.example/feed.json)
expect(pass -DQUILLORY_UPDATE_FEED=https://updates.quillory.example:8443/linux/stable.json?channel=x64)
expect(QUILLORY_UPDATE_FEED -DQUILLORY_UPDATE_FEED=http://updates.quillory.example/feed.json)
expect(QUILLORY_UPDATE_FEED -DQUILLORY_UPDATE_FEED=https://updates.quillory.example)
expect(QUILLORY_UPDATE_FEED -DQUILLORY_UPDATE_FEED=https:///feed.json)
expect(QUILLORY_UPDATE_FEED "-DQUILLORY_UPDATE_FEED=https://updates.quillory.example/feed\".json")

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} build setting case(s) went the wrong way")
endif()
