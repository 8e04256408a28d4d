# The layer rule as a build step (src/CMakeLists.txt runs it before the engine
# compiles): an include that names a folder of a higher layer than the
# including file's folder is allowed only as often as tests/layers/allowlist.txt
# counts for that pair ("from -> to count"). One more fails the build, naming
# every include of the pair. The layer test checks the same rule, and also
# that no count stays above what the tree has.
#
# When the rule holds, it writes each folder's include root under ROOTS_DIR:
# a folder of links to the src/ folders that folder's sources may reach, which
# the engine compiles them against (layer_roots.cmake), so that an include of
# any other folder fails to compile. A folder reaches the folders of its layer
# and below, the folders the allow-list lets it include upward, and whatever
# the headers of those include in turn, folder by folder.
#
#   cmake -DSOURCE_DIR=src -DLAYER_ORDER="a|b+c|d" -DALLOWLIST=allowlist.txt
#         -DROOTS_DIR=dir -DSTAMP=file -P layer_check.cmake
#
# LAYER_ORDER lists the layers lowest first, "|" between them; folders joined
# by "+" share a layer. STAMP is written when the rule holds.
cmake_minimum_required(VERSION 3.20)

foreach(required SOURCE_DIR LAYER_ORDER ALLOWLIST ROOTS_DIR STAMP)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "layer_check.cmake needs -D${required}=")
  endif()
endforeach()

string(REPLACE "|" ";" layers "${LAYER_ORDER}")
set(folders "")
set(rank 0)
foreach(layer IN LISTS layers)
  string(REPLACE "+" ";" members "${layer}")
  foreach(folder IN LISTS members)
    set(rank_${folder} ${rank})
    list(APPEND folders ${folder})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

# The allowed counts, by pair.
file(STRINGS "${ALLOWLIST}" allowed_lines)
foreach(line IN LISTS allowed_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  if(line MATCHES "^[ \t]*([A-Za-z0-9_]+)[ \t]+->[ \t]+([A-Za-z0-9_]+)[ \t]+([0-9]+)[ \t]*$")
    set(allowed_${CMAKE_MATCH_1}.${CMAKE_MATCH_2} ${CMAKE_MATCH_3})
    if(CMAKE_MATCH_3 GREATER 0)
      list(APPEND allowed_up_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
  elseif(NOT line MATCHES "^[ \t]*$")
    message(FATAL_ERROR "${ALLOWLIST}: expected \"from -> to count\", got \"${line}\"")
  endif()
endforeach()

# Every upward include, by pair, and the folders each folder's headers include
# (header_reach_FOLDER).
set(pairs "")
foreach(folder IN LISTS folders)
  set(header_reach_${folder} "")
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.hpp" "${SOURCE_DIR}/${folder}/*.c"
    "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.inl")
  foreach(file IN LISTS files)
    file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/([^\"]*)\".*" "\\1;\\2" target "${include}")
      list(GET target 0 to)
      if(NOT DEFINED rank_${to})
        continue()
      endif()
      if(file MATCHES "\\.(h|hpp|inl)$")
        list(APPEND header_reach_${folder} ${to})
      endif()
      if(rank_${to} GREATER rank_${folder})
        list(GET target 1 header)
        set(pair ${folder}.${to})
        if(NOT DEFINED lines_${pair})
          list(APPEND pairs ${pair})
          set(from_${pair} ${folder})
          set(to_${pair} ${to})
        endif()
        list(APPEND lines_${pair} "${file}: ${to}/${header}")
      endif()
    endforeach()
  endforeach()
endforeach()

set(failed FALSE)
foreach(pair IN LISTS pairs)
  list(LENGTH lines_${pair} count)
  set(limit 0)
  if(DEFINED allowed_${pair})
    set(limit ${allowed_${pair}})
  endif()
  if(count GREATER limit)
    list(JOIN lines_${pair} "\n  " listing)
    message(SEND_ERROR "${from_${pair}}/ sits below ${to_${pair}}/ and may include it ${limit} times "
      "(${ALLOWLIST}); it does ${count} times (reach it through a hook, or move the code):\n  ${listing}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  file(REMOVE "${STAMP}")
  message(FATAL_ERROR "An include reaches up the layers beyond the allow-list.")
endif()

# The include roots: from the folders of the layer and below and those the
# allow-list lets the folder include upward, every folder their headers
# include, until none is new.
foreach(folder IN LISTS folders)
  list(REMOVE_DUPLICATES header_reach_${folder})
endforeach()
foreach(folder IN LISTS folders)
  set(root_folders ${allowed_up_${folder}})
  foreach(other IN LISTS folders)
    if(NOT rank_${other} GREATER rank_${folder})
      list(APPEND root_folders ${other})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES root_folders)
  set(queue ${root_folders})
  while(queue)
    list(POP_FRONT queue next)
    foreach(other IN LISTS header_reach_${next})
      if(NOT other IN_LIST root_folders)
        list(APPEND root_folders ${other})
        list(APPEND queue ${other})
      endif()
    endforeach()
  endwhile()
  set(root "${ROOTS_DIR}/${folder}")
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}")
  foreach(other IN LISTS root_folders)
    file(CREATE_LINK "${SOURCE_DIR}/${other}" "${root}/${other}" SYMBOLIC)
  endforeach()
endforeach()
file(MAKE_DIRECTORY "${ROOTS_DIR}")
file(TOUCH "${STAMP}")
