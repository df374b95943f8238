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
#   setup_launcher_ini(<output> [PRIMARY_HOST <host>] [BACKUP_HOST <host>] [BASE <url>] [BACKUP_BASE <url>])
#
# writes the launcher's settings file with the update-server base URLs of its four procedures:
# with hosts, each section gets "http://<host>/TIDEWATCH/PC" ("PC/EN" for the self patch) as the
# procedures form their built-in ones; with BASE (and BACKUP_BASE, else BASE), every key gets that
# URL as it stands. The default hosts are the built-in ones of telemetry/BuildSettings.cpp.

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

# The built-in default of a build setting, read from telemetry/BuildSettings.cpp.
function(setup_built_in_setting name out)
  file(STRINGS ${CMAKE_SOURCE_DIR}/telemetry/BuildSettings.cpp line REGEX "\"${name}\", \"[^\"]*\"")
  string(REGEX REPLACE ".*\"${name}\", \"([^\"]*)\".*" "\\1" value "${line}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(setup_launcher_ini output)
  cmake_parse_arguments(ARG "" "PRIMARY_HOST;BACKUP_HOST;BASE;BACKUP_BASE" "" ${ARGN})
  if(NOT ARG_PRIMARY_HOST)
    setup_built_in_setting(UpdatePrimaryHost ARG_PRIMARY_HOST)
  endif()
  if(NOT ARG_BACKUP_HOST)
    setup_built_in_setting(UpdateBackupHost ARG_BACKUP_HOST)
  endif()
  if(ARG_BASE AND NOT ARG_BACKUP_BASE)
    set(ARG_BACKUP_BASE "${ARG_BASE}")
  endif()
  set(text "")
  foreach(section install update repaire launcher)
    set(sub PC)
    if(section STREQUAL "launcher")
      set(sub PC/EN)
    endif()
    set(primary "http://${ARG_PRIMARY_HOST}/TIDEWATCH/${sub}")
    set(backup "http://${ARG_BACKUP_HOST}/TIDEWATCH/${sub}")
    if(ARG_BASE)
      set(primary "${ARG_BASE}")
      set(backup "${ARG_BACKUP_BASE}")
    endif()
    string(APPEND text "[${section}]\n"
      "${section}Url=${primary}\n"
      "${section}back1Url=${backup}\n"
      "${section}back2Url=${backup}\n")
  endforeach()
  file(GENERATE OUTPUT "${output}" CONTENT "${text}")
endfunction()
