# Copies the sample User tree into the runtime tree. What is there survives
# a rebuild (the operator's stores), until the sample itself changes: then
# the sample's files are copied anew over their old copies, and files the
# sample does not hold stay. A stamp of the sample's content in the tree
# tells which sample it came from. Each file is replaced by a rename, so a
# program reading the tree meanwhile sees the old or the new file, never
# half of one. Folders and files are owner-only, as the client creates them.
set(_stamp_file ${DST}/.seed-stamp)
file(GLOB_RECURSE _files RELATIVE ${SRC} ${SRC}/*)
list(SORT _files)
set(_content "")
foreach(_f IN LISTS _files)
  file(SHA256 ${SRC}/${_f} _hash)
  string(APPEND _content "${_f} ${_hash}\n")
endforeach()
string(SHA256 _stamp "${_content}")
set(_old_stamp "")
if(EXISTS ${_stamp_file})
  file(READ ${_stamp_file} _old_stamp)
  string(STRIP "${_old_stamp}" _old_stamp)
endif()
set(_renew FALSE)
if(NOT _old_stamp STREQUAL _stamp)
  set(_renew TRUE)
endif()

file(MAKE_DIRECTORY ${DST})
file(CHMOD ${DST} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
foreach(_f IN LISTS _files)
  if(_renew OR NOT EXISTS ${DST}/${_f})
    get_filename_component(_d ${DST}/${_f} DIRECTORY)
    get_filename_component(_n ${DST}/${_f} NAME)
    file(MAKE_DIRECTORY ${_d})
    file(CHMOD ${_d} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(_tmp ${_d}/.${_n}.seeding)
    file(COPY_FILE ${SRC}/${_f} ${_tmp})
    file(CHMOD ${_tmp} FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
    file(RENAME ${_tmp} ${DST}/${_f})
  endif()
endforeach()
if(_renew)
  file(WRITE ${_stamp_file}.seeding "${_stamp}\n")
  file(RENAME ${_stamp_file}.seeding ${_stamp_file})
endif()
