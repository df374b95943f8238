# The installer's payload: the launcher folder's files linked into a program as resources, listed
# by the file table ("InFo" 188, one 264-byte record per file) that setup_file_table writes.
#
#   include(${CMAKE_SOURCE_DIR}/setup/Payload.cmake)
#   setup_payload(<target> FILES <table path> <file> [<table path> <file> ...])
#
# gives the files the ids 189, 190, ... in the order listed; each file becomes a resource whose type
# is its table path (e.g. "Launcher\\Launcher.exe") and whose id is its record's. A file may be a
# generator expression such as $<TARGET_FILE:launcher> (that program is then built first). Call it
# once per target, in the folder that defines the target.
#
#   setup_launcher_ini(<output> [PRIMARY <base url>] [BACKUP <base url>])
#
# writes the launcher's settings file with the update-server base URL of every procedure; an empty
# base leaves the key empty, so the launcher uses its built-in hosts.

function(setup_payload target)
  cmake_parse_arguments(ARG "" "" "FILES" ${ARGN})
  list(LENGTH ARG_FILES count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "setup_payload(${target}): FILES takes <table path> <file> pairs")
  endif()
  set(table "${CMAKE_CURRENT_BINARY_DIR}/${target}_InstallFileTable.bin")
  set(records "")
  set(resources TYPE InFo ID 188 FILE "${table}")
  set(id 189)  # the first file id; the table is 188
  set(position 0)
  while(position LESS count)
    math(EXPR fileAt "${position} + 1")
    list(GET ARG_FILES ${position} path)
    list(GET ARG_FILES ${fileAt} file)
    list(APPEND records ${id} "${path}")
    list(APPEND resources TYPE "${path}" ID ${id} FILE "${file}")
    math(EXPR id "${id} + 1")
    math(EXPR position "${position} + 2")
  endwhile()
  add_custom_command(OUTPUT "${table}"
    COMMAND setup_file_table "${table}" ${records}
    DEPENDS setup_file_table
    COMMENT "Writing the file table of ${target}"
    VERBATIM)
  velmora_resources(${target} ${resources})
endfunction()

function(setup_launcher_ini output)
  cmake_parse_arguments(ARG "" "PRIMARY;BACKUP" "" ${ARGN})
  set(text "")
  foreach(section install update repaire launcher)
    string(APPEND text "[${section}]\n"
      "${section}Url=${ARG_PRIMARY}\n"
      "${section}back1Url=${ARG_BACKUP}\n"
      "${section}back2Url=${ARG_BACKUP}\n")
  endforeach()
  file(GENERATE OUTPUT "${output}" CONTENT "${text}")
endfunction()
