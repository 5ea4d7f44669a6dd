# cmake -DAPI_BASE_URL=... [-DBACKEND_BASE_URL=...] [-DKELVORA_PRODUCTION_API_ORIGIN=...]
#       -P check_api_origin.cmake
# Runs the configure-time origin guard on its own (used by the tests).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/KelvoraApiOrigin.cmake)
set(unset_marker "__KELVORA_UNSET__")
foreach(name API_BASE_URL BACKEND_BASE_URL)
  if(NOT DEFINED ${name})
    set(${name} "${unset_marker}")
  endif()
endforeach()
if(NOT DEFINED KELVORA_PRODUCTION_API_ORIGIN)
  set(KELVORA_PRODUCTION_API_ORIGIN "https://api.kelvora.example")
endif()
kelvora_check_api_origin("${API_BASE_URL}" "${BACKEND_BASE_URL}" "${KELVORA_PRODUCTION_API_ORIGIN}"
                         "${unset_marker}")
message(STATUS "API origin accepted")
