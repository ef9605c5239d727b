# The about box's two links are build settings. A link handed to the desktop may be at most 79
# characters long, the mail link counted with its "mailto:" and "?subject=Marjolet" parts.
function(marjolet_check_about_links address page)
    if(address STREQUAL "" OR page STREQUAL "")
        message(FATAL_ERROR "MARJOLET_CONTACT_ADDRESS and MARJOLET_WEB_PAGE must not be empty")
    endif()
    foreach(value IN ITEMS "${address}" "${page}")
        if(value MATCHES "[\"\\\\ \t\r\n]")
            message(FATAL_ERROR "about box link \"${value}\" holds a quote, backslash or blank")
        endif()
    endforeach()
    if(address MATCHES "[?&#]")
        message(FATAL_ERROR "MARJOLET_CONTACT_ADDRESS \"${address}\" holds ?, & or #")
    endif()
    set(mail "mailto:${address}?subject=Marjolet")
    string(LENGTH "${mail}" mail_length)
    if(mail_length GREATER 79)
        message(FATAL_ERROR
            "the mail link \"${mail}\" is ${mail_length} characters long; at most 79 are allowed")
    endif()
    string(LENGTH "${page}" page_length)
    if(page_length GREATER 79)
        message(FATAL_ERROR
            "MARJOLET_WEB_PAGE \"${page}\" is ${page_length} characters long; at most 79 are allowed")
    endif()
endfunction()

# Run as a script (cmake -DADDRESS=... -DPAGE=... -P AboutLinks.cmake) it checks one pair.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    marjolet_check_about_links("${ADDRESS}" "${PAGE}")
endif()
