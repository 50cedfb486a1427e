# Reads context/settings.json (shared with the web build) and writes build_settings.h.
set(_settings_file "${CMAKE_SOURCE_DIR}/context/settings.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_settings_file}")
file(READ "${_settings_file}" _settings)

string(JSON _profile_obj ERROR_VARIABLE _err GET "${_settings}" profiles ${QUENLO_PROFILE})
if(_err)
  message(FATAL_ERROR "Unknown QUENLO_PROFILE '${QUENLO_PROFILE}' in ${_settings_file}")
endif()

# A key of the profile replaces the key of the same name in common.
set(_profile_keys "")
string(JSON _n LENGTH "${_profile_obj}")
if(_n GREATER 0)
  math(EXPR _last "${_n} - 1")
  foreach(_i RANGE ${_last})
    string(JSON _key MEMBER "${_profile_obj}" ${_i})
    list(APPEND _profile_keys "${_key}")
  endforeach()
endif()

set(_lines "")
foreach(_section common profile)
  if(_section STREQUAL "common")
    string(JSON _obj GET "${_settings}" common)
  else()
    set(_obj "${_profile_obj}")
  endif()
  string(JSON _n LENGTH "${_obj}")
  math(EXPR _last "${_n} - 1")
  foreach(_i RANGE ${_last})
    string(JSON _key MEMBER "${_obj}" ${_i})
    if(_section STREQUAL "common" AND "${_key}" IN_LIST _profile_keys)
      continue()
    endif()
    string(JSON _type TYPE "${_obj}" ${_key})
    if(_type STREQUAL "STRING")
      string(JSON _val GET "${_obj}" ${_key})
      string(REPLACE "\\" "\\\\" _val "${_val}")
      string(REPLACE "\"" "\\\"" _val "${_val}")
      string(APPEND _lines "inline constexpr std::string_view ${_key} = \"${_val}\";\n")
    elseif(_type STREQUAL "NUMBER")
      string(JSON _val GET "${_obj}" ${_key})
      string(APPEND _lines "inline constexpr int ${_key} = ${_val};\n")
    endif()
  endforeach()
endforeach()

set(QUENLO_SETTINGS_DIR "${CMAKE_BINARY_DIR}/generated")
file(WRITE "${QUENLO_SETTINGS_DIR}/build_settings.h.tmp"
"// Generated from context/settings.json (profile ${QUENLO_PROFILE}); do not edit.
#pragma once
#include <string_view>
namespace settings {
inline constexpr std::string_view profile = \"${QUENLO_PROFILE}\";
${_lines}}
")
configure_file("${QUENLO_SETTINGS_DIR}/build_settings.h.tmp" "${QUENLO_SETTINGS_DIR}/build_settings.h" COPYONLY)
