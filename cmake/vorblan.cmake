# vorblan, the word-list editor, built once: it reads and writes only words.dat, whose
# records are the same in both flavours, and uses nothing of the door layer, so the
# dos and os2 builds of it were the same program byte for byte.
file(GLOB editor_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/editor/*.cc)
list(FILTER editor_sources EXCLUDE REGEX ".*/editor/main\\.cc$")
add_library(vorblan_lib STATIC ${editor_sources})
target_link_libraries(vorblan_lib PUBLIC brogh_wordfile brogh_text brogh_console brogh_platform)
add_executable(vorblan_program ${CMAKE_SOURCE_DIR}/editor/main.cc)
target_link_libraries(vorblan_program PRIVATE vorblan_lib)
brogh_program(vorblan_program)
set_target_properties(vorblan_program PROPERTIES
  OUTPUT_NAME vorblan RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/editor)
