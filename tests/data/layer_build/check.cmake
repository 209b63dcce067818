# Configures and builds the small chart tree beside this script in WORK and
# expects the build to pass, or, with WRONG_FILE and WRONG_HEADER, to fail
# because WRONG_FILE cannot find WRONG_HEADER.
#
#   cmake -DKIV_SOURCE_DIR=<repository> -DWORK=<scratch folder>
#         [-DWRONG_FILE=<source of the tree> -DWRONG_HEADER=<header>]
#         [-DCXX=<compiler>] -P check.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(args -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK} -G Ninja -DKIV_SOURCE_DIR=${KIV_SOURCE_DIR})
if(CXX)
  list(APPEND args -DCMAKE_CXX_COMPILER=${CXX})
endif()
if(WRONG_FILE)
  list(APPEND args -DWRONG_FILE=${WRONG_FILE} -DWRONG_HEADER=${WRONG_HEADER})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the tree does not configure:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT WRONG_FILE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the tree does not build:\n${out}")
  endif()
  message("the layers build")
elseif(rc EQUAL 0)
  message(FATAL_ERROR "the build took ${WRONG_FILE} including ${WRONG_HEADER}")
elseif(NOT out MATCHES "${WRONG_HEADER}: No such file")
  message(FATAL_ERROR "the build failed for another reason:\n${out}")
else()
  message("refused: ${WRONG_FILE} including ${WRONG_HEADER}")
endif()
file(REMOVE_RECURSE ${WORK})
