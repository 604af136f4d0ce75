# brogh_flavour(NAME OS2): the door runtime and the game for one flavour, and the
# flavour's copy of the editor.
# dos: the original door layer and 42-byte score records; os2: the later door
# revision and 54-byte score records. Binaries land in build/<flavour>/.
# What the two revisions do differently lives in door/<flavour>/, under the same file
# names; door/flavour.h maps every difference.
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

  # vorblan is one program for both flavours (vorblan.cmake); each flavour's folder
  # gets a copy beside its brogh, and vorblan_lib_<flavour> names the one library.
  add_library(vorblan_lib_${name} INTERFACE)
  target_link_libraries(vorblan_lib_${name} INTERFACE vorblan_lib)
  add_custom_target(vorblan_${name} ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:vorblan_program> ${CMAKE_BINARY_DIR}/${name}/vorblan
    BYPRODUCTS ${CMAKE_BINARY_DIR}/${name}/vorblan
    COMMENT "vorblan into ${name}/")
  add_dependencies(vorblan_${name} vorblan_program)
endfunction()
