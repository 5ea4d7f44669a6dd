# Configure-time guard on the API origin a build talks to. The session
# token, passwords and the app key travel with every request, so plain
# http:// is allowed only to a backend on this machine (the demo build).

# The value trimmed, or empty when it is blank, the unset marker or an
# unexpanded build-script variable (as cleanOptionalString in the program).
function(kelvora_clean_setting out value unset_marker)
  string(STRIP "${value}" cleaned)
  if(cleaned STREQUAL "${unset_marker}" OR cleaned MATCHES "^\\$[({]")
    set(cleaned "")
  endif()
  set(${out} "${cleaned}" PARENT_SCOPE)
endfunction()

# Resolves the origin as the program does (API_BASE_URL, else
# BACKEND_BASE_URL, else the production origin) and stops the configure
# step when it is http:// to anything but 127.0.0.1, localhost or ::1.
function(kelvora_check_api_origin api_base_url backend_base_url production_origin unset_marker)
  kelvora_clean_setting(origin "${api_base_url}" "${unset_marker}")
  set(source "API_BASE_URL")
  if(origin STREQUAL "")
    kelvora_clean_setting(origin "${backend_base_url}" "${unset_marker}")
    set(source "BACKEND_BASE_URL")
  endif()
  if(origin STREQUAL "")
    string(STRIP "${production_origin}" origin)
    set(source "KELVORA_PRODUCTION_API_ORIGIN")
  endif()

  string(TOLOWER "${origin}" lowered)
  if(NOT lowered MATCHES "^http://")
    return()
  endif()
  string(REGEX REPLACE "^http://" "" rest "${lowered}")
  string(REGEX REPLACE "[/?#].*$" "" authority "${rest}")
  string(REGEX REPLACE "^.*@" "" host_port "${authority}")
  if(host_port MATCHES "^\\[([^]]*)\\]")
    set(host "${CMAKE_MATCH_1}")
  else()
    string(REGEX REPLACE ":.*$" "" host "${host_port}")
  endif()

  set(loopback_hosts "127.0.0.1" "localhost" "::1")
  if(NOT host IN_LIST loopback_hosts)
    message(FATAL_ERROR
      "The API origin \"${origin}\" (from ${source}) uses plain http:// to \"${host}\", "
      "which is not a loopback host (127.0.0.1, localhost, ::1). Session tokens, passwords "
      "and the app key would cross the network unencrypted. Use an https:// origin, or "
      "http:// only to a backend on this machine.")
  endif()
endfunction()
