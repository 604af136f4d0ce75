# brogh_flavour(NAME OS2): the door runtime, the game and the editor for one flavour.
# dos: the original door layer and 42-byte score records; os2: the later door
# revision and 54-byte score records. Binaries land in build/<flavour>/.
# The door operations the two revisions do differently live in door/<flavour>/, one
# file per group under the same names: `ls door/dos door/os2` lists every difference.
function(brogh_flavour name os2)
  file(GLOB door_sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/door/*.cc ${CMAKE_SOURCE_DIR}/door/serial/*.cc
       ${CMAKE_SOURCE_DIR}/door/${name}/*.cc)
  list(FILTER door_sources EXCLUDE REGEX ".*/door/text\\.cc$")
  add_library(brogh_door_${name} STATIC ${door_sources})
  target_compile_definitions(brogh_door_${name} PUBLIC BROGH_OS2=${os2})
  target_link_libraries(brogh_door_${name} PUBLIC brogh_text brogh_console brogh_platform ${BROGH_TELNET})
  if(os2)
    find_package(Threads REQUIRED)
    target_link_libraries(brogh_door_${name} PUBLIC Threads::Threads)
  endif()

  file(GLOB game_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cc)
  list(FILTER game_sources EXCLUDE REGEX ".*/game/(main|wordfile|artwork)\\.cc$")
  add_library(brogh_game_${name} STATIC ${game_sources})
  target_link_libraries(brogh_game_${name} PUBLIC brogh_door_${name} brogh_wordfile)

  add_executable(brogh_${name} ${CMAKE_SOURCE_DIR}/game/main.cc)
  target_link_libraries(brogh_${name} PRIVATE brogh_game_${name})
  brogh_program(brogh_${name})
  set_target_properties(brogh_${name} PROPERTIES
    OUTPUT_NAME brogh RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${name})

  file(GLOB editor_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/editor/*.cc)
  list(FILTER editor_sources EXCLUDE REGEX ".*/editor/main\\.cc$")
  add_library(vorblan_lib_${name} STATIC ${editor_sources})
  target_compile_definitions(vorblan_lib_${name} PUBLIC BROGH_OS2=${os2})
  target_link_libraries(vorblan_lib_${name} PUBLIC brogh_wordfile brogh_text brogh_console brogh_platform)
  add_executable(vorblan_${name} ${CMAKE_SOURCE_DIR}/editor/main.cc)
  target_link_libraries(vorblan_${name} PRIVATE vorblan_lib_${name})
  brogh_program(vorblan_${name})
  set_target_properties(vorblan_${name} PROPERTIES
    OUTPUT_NAME vorblan RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${name})
endfunction()
