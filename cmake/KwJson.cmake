# kw_json: nlohmann-json, header-only, from Debian's package. A Windows build must not see the
# host's /usr/include, where the package puts its headers, so it gets a folder that holds
# nothing but a link to them.
find_path(KW_NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
add_library(kw_json INTERFACE)
if(WIN32)
  set(kw_json_dir ${CMAKE_BINARY_DIR}/third_party/json/include)
  file(MAKE_DIRECTORY ${kw_json_dir})
  file(CREATE_LINK ${KW_NLOHMANN_JSON_DIR}/nlohmann ${kw_json_dir}/nlohmann SYMBOLIC)
  target_include_directories(kw_json SYSTEM INTERFACE ${kw_json_dir})
else()
  target_include_directories(kw_json SYSTEM INTERFACE ${KW_NLOHMANN_JSON_DIR})
endif()
