# The base data set: the twelve base archives, made from the text sources in
# data/ and pictures drawn by code, into build/data/, with the table of their
# digests for the start-up check. The generator uses the fixture builder's
# writers and MD5 alone, never the engine that reads its output.
find_program(YRVO_NODEBUILDER zdbsp REQUIRED)
# The map checks and node building are a library of their own: the tests and
# benchmarks that make add-ons of the base data's maps use them too.
add_library(yrvo_mapcheck STATIC ${CMAKE_CURRENT_LIST_DIR}/basedata/mapcheck.cpp)
target_include_directories(yrvo_mapcheck PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(yrvo_mapcheck PUBLIC yrvo_fixtures)
# The palette and the pictures drawn from it, a library of their own too: the window tests read the colours the
# generator gives.
add_library(yrvo_basedata_art STATIC ${CMAKE_CURRENT_LIST_DIR}/basedata/art.cpp)
target_include_directories(yrvo_basedata_art PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(yrvo_basedata_art PUBLIC yrvo_fixtures)
add_executable(gen_basedata
  ${CMAKE_CURRENT_LIST_DIR}/basedata/gen_basedata.cpp
  ${CMAKE_CURRENT_LIST_DIR}/basedata/art_glyphs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/basedata/art_karts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/basedata/music.cpp
  ${CMAKE_CURRENT_LIST_DIR}/basedata/sounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/basedata/tracks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/basedata/track_layouts.cpp
  ${PROJECT_SOURCE_DIR}/src/core/md5.cpp)
target_include_directories(gen_basedata PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(gen_basedata PRIVATE yrvo_basedata_art yrvo_mapcheck yrvo_fixtures yrvo_fixtures_ogg)

set(YRVO_DATA_DIR ${CMAKE_BINARY_DIR}/data)
set(YRVO_DATA_DIR ${YRVO_DATA_DIR} PARENT_SCOPE)
set(YRVO_BASE_DIGESTS ${YRVO_GENERATED_DIR}/base_digests.h)
set(YRVO_BASE_ARCHIVES "")
foreach(name bios scripts gfx textures_general textures_quonzones textures_originalzones
    chars followers maps unlocks staffghosts shaders)
  list(APPEND YRVO_BASE_ARCHIVES ${YRVO_DATA_DIR}/${name}.pk3)
endforeach()
file(GLOB_RECURSE YRVO_DATA_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*)
# The optional archives of sound effects and music, made in the same run.
set(YRVO_SOUNDS_ARCHIVE ${YRVO_DATA_DIR}/sounds.pk3 ${YRVO_DATA_DIR}/music.pk3)
add_custom_command(
  OUTPUT ${YRVO_BASE_ARCHIVES} ${YRVO_BASE_DIGESTS} ${YRVO_SOUNDS_ARCHIVE}
  COMMAND gen_basedata ${PROJECT_SOURCE_DIR}/data ${YRVO_DATA_DIR} ${YRVO_BASE_DIGESTS} ${YRVO_NODEBUILDER}
  DEPENDS gen_basedata ${YRVO_DATA_SOURCES}
  COMMENT "Making the base archives in ${YRVO_DATA_DIR}"
  VERBATIM)
add_custom_target(yrvo_basedata ALL DEPENDS ${YRVO_BASE_ARCHIVES} ${YRVO_BASE_DIGESTS} ${YRVO_SOUNDS_ARCHIVE})
list(APPEND YRVO_GENERATED_SOURCES ${YRVO_BASE_DIGESTS})
