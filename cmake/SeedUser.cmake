# Copies the sample User tree into the runtime tree without overwriting what
# is there: the operator's stores survive every rebuild. Folders and files
# are owner-only, as the client creates them.
file(GLOB_RECURSE _files RELATIVE ${SRC} ${SRC}/*)
file(MAKE_DIRECTORY ${DST})
file(CHMOD ${DST} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
foreach(_f IN LISTS _files)
  if(NOT EXISTS ${DST}/${_f})
    get_filename_component(_d ${DST}/${_f} DIRECTORY)
    file(MAKE_DIRECTORY ${_d})
    file(CHMOD ${_d} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    file(COPY ${SRC}/${_f} DESTINATION ${_d} FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
  endif()
endforeach()
