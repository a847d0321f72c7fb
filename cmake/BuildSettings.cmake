# The product's edition, addresses and update feed: cache variables of the build, pasted into a
# generated header and into links. A malformed value stops the configure here rather than giving a
# broken link or header.
#
# The project includes this file; it also runs alone, so that values can be tried without
# configuring the project: cmake -D QUILLORY_UPDATE_FEED=... -P cmake/BuildSettings.cmake

set(QUILLORY_DISTRIBUTION "web" CACHE STRING
    "Edition of the build: \"web\" in any letter case is the directly distributed edition, anything else the store edition")
set(QUILLORY_BUILD_NUMBER "1" CACHE STRING "Build number shown after the version; empty shows \"1\"")
set(QUILLORY_SUPPORT_EMAIL "support@quillory.example" CACHE STRING "Address of the support mail link")
set(QUILLORY_WEBSITE_URL "https://quillory.example" CACHE STRING
    "Scheme and host of the product's web site, which serves /terms and /privacy")
set(QUILLORY_STORE_URL "https://store.quillory.example" CACHE STRING
    "Scheme and host of the application store, whose page for this application is /app/id<store id>")
set(QUILLORY_APP_STORE_ID "1000000000" CACHE STRING "Identifier of the application in the store (decimal digits)")
set(QUILLORY_UPDATE_FEED "" CACHE STRING
    "https address of the update feed (a JSON object with version, url and notes); empty: the build cannot check for updates")

function(quillory_require_setting name pattern what)
    if(NOT "${${name}}" MATCHES "${pattern}")
        message(FATAL_ERROR "${name} is \"${${name}}\", which is not ${what}.")
    endif()
endfunction()

set(quillory_host "[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*")
quillory_require_setting(QUILLORY_BUILD_NUMBER "^[A-Za-z0-9._+-]*$" "a build number (letters, digits and . _ + -)")
quillory_require_setting(QUILLORY_SUPPORT_EMAIL "^[A-Za-z0-9._+-]+@${quillory_host}$" "an e-mail address")
foreach(site QUILLORY_WEBSITE_URL QUILLORY_STORE_URL)
    quillory_require_setting(${site} "^https://${quillory_host}(:[0-9]+)?$"
                             "an https address of a host alone (no path, no trailing slash)")
endforeach()
quillory_require_setting(QUILLORY_APP_STORE_ID "^[0-9]+$" "a string of decimal digits")
# Characters of a URL's path and query, none of which needs escaping in a C string.
quillory_require_setting(QUILLORY_UPDATE_FEED "^(https://${quillory_host}(:[0-9]+)?/[A-Za-z0-9._~!$&'()*+,;=:@%/?-]+)?$"
                         "empty or an https address with a host and a path")

# The placeholders above give a review link to nowhere: only the web edition, which shows no such
# link, may keep them.
function(quillory_refuse_placeholder name placeholder)
    if("${${name}}" STREQUAL "${placeholder}")
        message(FATAL_ERROR "${name} still holds the placeholder \"${placeholder}\", which only the web edition may keep "
                            "(QUILLORY_DISTRIBUTION is \"${QUILLORY_DISTRIBUTION}\").")
    endif()
endfunction()
string(TOLOWER "${QUILLORY_DISTRIBUTION}" quillory_distribution)
if(NOT quillory_distribution STREQUAL "web")
    quillory_refuse_placeholder(QUILLORY_STORE_URL "https://store.quillory.example")
    quillory_refuse_placeholder(QUILLORY_APP_STORE_ID "1000000000")
endif()
