# The layers' include roots on the compile lines (src/CMakeLists.txt includes
# this file). Each folder of src/ compiles against a root of its own: a folder
# of links to the src/ folders it may reach, which the yrvo_layer_check step
# writes before anything of the engine compiles (layer_check.cmake), so that
# "render/r_main.h" written in a folder that may not reach render/ fails to
# compile. Includes still name the folder.

# The include directory of src/ for the users of a library: every target but
# the layered ones (property YRVO_LAYERED_INCLUDES), which compile against
# their folders' roots instead.
function(yrvo_layered_src_include target scope dir)
  target_include_directories(${target} ${scope}
    "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:YRVO_LAYERED_INCLUDES>>>:${dir}>")
endfunction()

# yrvo_layer_roots(SOURCE_DIR <src> ROOTS_DIR <dir> FOLDERS <folders...> TARGETS <targets...>)
# marks the targets as layered and gives each of their sources under a layer
# folder that folder's root; their other sources (generated ones, the ImGui
# back end) get all of src/.
function(yrvo_layer_roots)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "SOURCE_DIR;ROOTS_DIR" "FOLDERS;TARGETS")
  foreach(target IN LISTS arg_TARGETS)
    set_target_properties(${target} PROPERTIES YRVO_LAYERED_INCLUDES ON)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      set(include_root ${arg_SOURCE_DIR})
      if(source MATCHES "^${arg_SOURCE_DIR}/([^/]+)/")
        if(CMAKE_MATCH_1 IN_LIST arg_FOLDERS)
          set(include_root ${arg_ROOTS_DIR}/${CMAKE_MATCH_1})
        endif()
      endif()
      set_property(SOURCE ${source} TARGET_DIRECTORY ${target} APPEND PROPERTY INCLUDE_DIRECTORIES ${include_root})
    endforeach()
  endforeach()
endfunction()
