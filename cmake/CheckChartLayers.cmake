# Checks the direction of the chart library's folders, a second guard beside
# the build (each layer's library sees only the headers of the layers below
# it, cmake/KivChartLayers.cmake):
#   kit <- quote <- catalogue <- engine <- functions (with indicators/) <- signals <- host
# A file may include headers of its own folder and of folders to its left,
# never of a folder to its right. Only the engine and the host include
# headers of the chart kit (the quote store and the catalogue are the model
# and know nothing of drawing), and a function unit (functions/, signals/)
# includes no header of the engine either: it writes through the output
# interface the catalogue declares.
#
# Includes are followed through headers: a file that reaches a forbidden
# header through one it may include breaks the direction as well.
#
# Names are checked too, for the two layers that sit on the model, the engine
# and the host, and for the functions' classes (their T-names): a file that
# may not include their headers names none of the types their headers
# declare at namespace scope, not even in a forward declaration or a pointer
# the build would take without the header. Comments, string literals and
# names inside another name's braces (members, nested types) do not count.
#
#   cmake -DCHART_DIR=<chart folder> -P CheckChartLayers.cmake
#
# Prints one line per violation ("layer violation: <file> includes <header>",
# followed by "through <header>" when the file reaches it through one of its
# own includes; "layer violation: <file> names <type> of <layer>") and fails
# when there is any.
cmake_minimum_required(VERSION 3.25)
if(NOT CHART_DIR)
  message(FATAL_ERROR "CHART_DIR is not set")
endif()

set(layers kit quote catalogue engine functions signals host)
set(kit 0)
set(engine 3)
set(functions 4)
set(host 6)

# The text of a file without its comments, string and character literals
# (each replaced by a space). One pass, so whichever starts first wins: a
# "//" inside a string is no comment, a quote inside a comment no string.
function(code_of file out)
  file(READ ${file} text)
  string(REGEX REPLACE "//[^\n]*|/\\*([^*]|\\*+[^*/])*\\*+/|\"(\\\\.|[^\"\\\\\n])*\"|'(\\\\.|[^'\\\\\n])*'"
    " " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The types a header declares at namespace scope: classes, structs, unions
# and enums with a body, aliases and typedefs. Preprocessor lines go first
# (a macro's body is no declaration); then every brace pair that is not a
# namespace's (or an extern block's) is folded, innermost first, into "@",
# which leaves members and nested types out.
function(declared_types file out)
  code_of(${file} text)
  set(ws "[ \t\n]")
  set(id "[A-Za-z_][A-Za-z0-9_]*")
  # A keyword starts where no name goes on.
  set(edge "([^A-Za-z0-9_]|^)")
  string(REGEX REPLACE "\n${ws}*#([^\\\n]|\\\\.)*" "\n" text "\n${text}")
  string(REGEX REPLACE "(namespace${ws}*[A-Za-z0-9_:]*|extern)${ws}*{" " " text "${text}")
  while(TRUE)
    string(REGEX REPLACE "{[^{}]*}" "@" folded "${text}")
    if(folded STREQUAL text)
      break()
    endif()
    set(text "${folded}")
  endwhile()
  set(types)
  string(REGEX MATCHALL "${edge}(class|struct|union|enum)${ws}+((class|struct)${ws}+)?${id}${ws}*(final${ws}*)?(:[^;@]*)?@"
    found "${text}")
  foreach(f ${found})
    string(REGEX REPLACE "^${edge}(class|struct|union|enum)${ws}+((class|struct)${ws}+)?(${id}).*$" "\\5" name "${f}")
    list(APPEND types ${name})
  endforeach()
  string(REGEX MATCHALL "${edge}using${ws}+${id}${ws}*=" found "${text}")
  foreach(f ${found})
    string(REGEX REPLACE "^${edge}using${ws}+(${id}).*$" "\\2" name "${f}")
    list(APPEND types ${name})
  endforeach()
  # (A typedef up to its ";", which a list would take for a separator.)
  string(REGEX MATCHALL "${edge}typedef[^;@]*" found "${text}")
  foreach(f ${found})
    if(f MATCHES "\\(${ws}*\\*${ws}*(${id})${ws}*\\)")
      list(APPEND types ${CMAKE_MATCH_1})
    elseif(f MATCHES "(${id})${ws}*$")
      list(APPEND types ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${types} PARENT_SCOPE)
endfunction()

# Header name -> layer index and path; type name -> the layer (engine,
# functions or host) whose headers declare it.
set(index 0)
foreach(layer ${layers})
  file(GLOB_RECURSE headers ${CHART_DIR}/${layer}/*.h)
  foreach(h ${headers})
    get_filename_component(name ${h} NAME)
    set(layer_of_${name} ${index})
    set(path_of_${name} ${h})
    if(index EQUAL engine OR index EQUAL host)
      declared_types(${h} types)
      foreach(t ${types})
        set(type_layer_${t} ${index})
      endforeach()
    elseif(index EQUAL functions)
      # Of the functions, their classes (the T-names): the layers below hold
      # no function, not even by its address.
      declared_types(${h} types)
      foreach(t ${types})
        if(t MATCHES "^T[A-Z]")
          set(type_layer_${t} ${index})
        endif()
      endforeach()
    endif()
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

# The chart headers a file includes directly, by name, in order.
function(direct_includes file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  set(names)
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*$" "\\1" header "${line}")
    get_filename_component(name ${header} NAME)
    if(DEFINED layer_of_${name})
      list(APPEND names ${name})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Every chart header that header Name reaches through its includes (not
# Name itself), kept once computed.
function(reached name out)
  get_property(known GLOBAL PROPERTY reached_${name} SET)
  if(known)
    get_property(result GLOBAL PROPERTY reached_${name})
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  # An include cycle ends here.
  set_property(GLOBAL PROPERTY reached_${name} "")
  direct_includes(${path_of_${name}} direct)
  set(result)
  foreach(d ${direct})
    list(APPEND result ${d})
    reached(${d} further)
    list(APPEND result ${further})
  endforeach()
  list(REMOVE_DUPLICATES result)
  list(REMOVE_ITEM result ${name})
  set_property(GLOBAL PROPERTY reached_${name} "${result}")
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Whether a file of layer From may include a header of layer To.
function(allowed from to out)
  set(ok TRUE)
  if(to GREATER from)
    set(ok FALSE)
  elseif(to EQUAL kit AND NOT from EQUAL kit AND NOT from EQUAL engine AND from LESS 6)
    set(ok FALSE)
  elseif(to EQUAL engine AND from GREATER_EQUAL 4 AND from LESS_EQUAL 5)
    set(ok FALSE)
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

set(violations 0)
set(named 0)
set(index 0)
foreach(layer ${layers})
  file(GLOB_RECURSE sources ${CHART_DIR}/${layer}/*.h ${CHART_DIR}/${layer}/*.cpp)
  foreach(source ${sources})
    file(RELATIVE_PATH shown ${CHART_DIR} ${source})
    direct_includes(${source} direct)
    set(reported)
    foreach(d ${direct})
      reached(${d} further)
      foreach(header ${d} ${further})
        if(header IN_LIST reported)
          continue()
        endif()
        allowed(${index} ${layer_of_${header}} ok)
        if(NOT ok)
          list(APPEND reported ${header})
          if(header STREQUAL d)
            message("layer violation: ${shown} includes ${header}")
          else()
            message("layer violation: ${shown} includes ${header} through ${d}")
          endif()
          math(EXPR violations "${violations} + 1")
        endif()
      endforeach()
    endforeach()
    # The engine's, the functions' and the host's types this file names.
    code_of(${source} code)
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" words "${code}")
    list(REMOVE_DUPLICATES words)
    foreach(word ${words})
      if(DEFINED type_layer_${word})
        allowed(${index} ${type_layer_${word}} ok)
        if(NOT ok)
          list(GET layers ${type_layer_${word}} owner)
          message("layer violation: ${shown} names ${word} of the ${owner}")
          math(EXPR named "${named} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

if(violations GREATER 0 OR named GREATER 0)
  message(FATAL_ERROR "${violations} include(s) and ${named} name(s) against the layer direction")
endif()
message("chart layers: every include and every name runs one way")
