# Puts the build's default of a file into the installation without undoing
# what the user or the updater did to it there; run at every build by the
# target that kiv_installation_file makes:
#
#   cmake -DDEFAULT=<the build's default> -DINSTALLED=<the installation's file>
#         -DRECORD=<the default the build last knew> -P InstallationFile.cmake
#
# The installation's file is written when it is missing, or when it is still,
# byte for byte, the default the build last knew: an installation nobody
# touched follows the build's defaults. One that differs was edited by the
# user, replaced by the updater or made a link, and is kept as it is; when the
# default has changed since, the build says so once, in one line naming the
# file and the new default. The record then takes the new default, so that a
# user who copies it into place is followed again.
cmake_minimum_required(VERSION 3.25)

foreach(var DEFAULT INSTALLED RECORD)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "InstallationFile.cmake: ${var} is not given")
  endif()
endforeach()

# True in <out> when both files exist and hold the same bytes.
function(same_bytes a b out)
  set(${out} FALSE PARENT_SCOPE)
  if(EXISTS "${a}" AND EXISTS "${b}" AND NOT IS_DIRECTORY "${a}" AND NOT IS_DIRECTORY "${b}")
    file(SIZE "${a}" size_a)
    file(SIZE "${b}" size_b)
    if(size_a EQUAL size_b)
      file(SHA256 "${a}" hash_a)
      file(SHA256 "${b}" hash_b)
      if(hash_a STREQUAL hash_b)
        set(${out} TRUE PARENT_SCOPE)
      endif()
    endif()
  endif()
endfunction()

# Copies <from> to <to> through a file beside it, so that a program reading
# <to> meanwhile finds the old file or the new one, never a part.
function(put from to)
  get_filename_component(folder "${to}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${from}" "${to}.part")
  file(RENAME "${to}.part" "${to}")
endfunction()

same_bytes("${DEFAULT}" "${RECORD}" default_unchanged)
if(NOT EXISTS "${INSTALLED}" AND NOT IS_SYMLINK "${INSTALLED}")
  put("${DEFAULT}" "${INSTALLED}")
else()
  set(untouched FALSE)
  if(NOT IS_SYMLINK "${INSTALLED}")
    same_bytes("${INSTALLED}" "${RECORD}" untouched)
  endif()
  same_bytes("${INSTALLED}" "${DEFAULT}" already_default)
  if(untouched AND NOT default_unchanged)
    put("${DEFAULT}" "${INSTALLED}")
  elseif(NOT untouched AND NOT already_default AND NOT default_unchanged)
    message(NOTICE "build: ${INSTALLED} was changed in the installation and is kept as it is; "
                   "the build's new default is ${DEFAULT}")
  endif()
endif()
if(NOT default_unchanged)
  put("${DEFAULT}" "${RECORD}")
endif()
