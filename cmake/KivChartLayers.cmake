# The chart library's layers, one static, position-independent library each:
#   kit <- quote <- catalogue <- engine <- functions <- signals <- host
# Each layer links only layers below it and exports only its own folder's
# headers, so an include that goes up a layer fails to compile. The function
# and signal layers write through the catalogue's output interface and link
# neither the engine nor the kit.
#
# kiv_chart_layers(<chart folder> <prefix>
#                  KIT <kit library>
#                  [QUOTE_LINK ...] [CATALOGUE_LINK ...] [ENGINE_LINK ...]
#                  [HOST_LINK ...] [HOST_EXCLUDE <sources...>])
# Makes <prefix>_quote, _catalogue, _engine, _functions, _signals and _host
# from the .cpp files of the folders quote, catalogue, engine, functions
# (with functions/indicators), signals and host of <chart folder> (not their
# other sub-folders); the *_LINK lists name what a layer needs besides the
# layers (the platform, Qt, pugixml). Sets <prefix>_LAYERS in the caller to
# the six targets, lowest first.

function(kiv_chart_layer target)
  cmake_parse_arguments(ARG "" "ROOT" "FOLDERS;LINK;EXCLUDE" ${ARGN})
  set(srcs)
  set(dirs)
  foreach(folder ${ARG_FOLDERS})
    file(GLOB folder_srcs CONFIGURE_DEPENDS ${ARG_ROOT}/${folder}/*.cpp)
    list(APPEND srcs ${folder_srcs})
    list(APPEND dirs ${ARG_ROOT}/${folder})
  endforeach()
  if(ARG_EXCLUDE)
    list(REMOVE_ITEM srcs ${ARG_EXCLUDE})
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${dirs})
  target_link_libraries(${target} PUBLIC ${ARG_LINK})
  if(TARGET Qt6::Core)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

function(kiv_chart_layers root prefix)
  cmake_parse_arguments(ARG "" "KIT" "QUOTE_LINK;CATALOGUE_LINK;ENGINE_LINK;HOST_LINK;HOST_EXCLUDE" ${ARGN})
  kiv_chart_layer(${prefix}_quote ROOT ${root} FOLDERS quote LINK ${ARG_QUOTE_LINK})
  kiv_chart_layer(${prefix}_catalogue ROOT ${root} FOLDERS catalogue
    LINK ${prefix}_quote ${ARG_CATALOGUE_LINK})
  kiv_chart_layer(${prefix}_engine ROOT ${root} FOLDERS engine
    LINK ${prefix}_catalogue ${ARG_KIT} ${ARG_ENGINE_LINK})
  kiv_chart_layer(${prefix}_functions ROOT ${root} FOLDERS functions functions/indicators
    LINK ${prefix}_catalogue)
  kiv_chart_layer(${prefix}_signals ROOT ${root} FOLDERS signals LINK ${prefix}_functions)
  kiv_chart_layer(${prefix}_host ROOT ${root} FOLDERS host EXCLUDE ${ARG_HOST_EXCLUDE}
    LINK ${prefix}_signals ${prefix}_engine ${ARG_HOST_LINK})
  set(${prefix}_LAYERS ${prefix}_quote ${prefix}_catalogue ${prefix}_engine ${prefix}_functions
    ${prefix}_signals ${prefix}_host PARENT_SCOPE)
endfunction()
