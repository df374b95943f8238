# The suite's artwork, drawn at build time by assets/generator (velmora_artgen) into
# <build>/assets/art/<program>/<id>.png. Resource ids are each program's own and overlap between
# programs, so a target names the program whose pictures it takes:
#
#   include(${CMAKE_SOURCE_DIR}/assets/Artwork.cmake)
#   velmora_artwork(<target> PROGRAM launcher|setup|uninstall [IDS <id> ...])
#
# links the program's pictures (all of them, or the listed ids) into <target> as resources of
# type "PNG" (Image::LoadResource finds them by id); id 128, the program's emblem, is linked as
# type "ICON". May be called before assets/ itself is configured; including it again is harmless.

set(VELMORA_ARTWORK_DIR "${CMAKE_BINARY_DIR}/assets/art")
set(VELMORA_ARTWORK_launcher
  128 130 131 132 134 137 139 140 141 142 143 144 145 146 147 148 149 150 151 152 153 154 155 156 157 158
  159 160 161 162 163 164 165 166 167 168 169 170 195 196 197 198 199 200 221 222 223 227 228 229)
set(VELMORA_ARTWORK_setup
  128 131 132 133 134 135 136 137 138 139 140 141 142 143 144 145 146 148 149 150 151 152 153 154 160 161 162
  163 164)
set(VELMORA_ARTWORK_uninstall
  128 129 130 137 138 139 140 141 142 143 144 145 146 147 148 149 150 151 152 153)
set(VELMORA_ARTWORK_PROGRAMS launcher setup uninstall)

# Every file the generator writes, for the build rule.
function(velmora_artwork_files out)
  set(files "")
  foreach(program IN LISTS VELMORA_ARTWORK_PROGRAMS)
    foreach(id IN LISTS VELMORA_ARTWORK_${program})
      list(APPEND files "${VELMORA_ARTWORK_DIR}/${program}/${id}.png")
    endforeach()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(velmora_artwork target)
  cmake_parse_arguments(ARG "" "PROGRAM" "IDS" ${ARGN})
  if(NOT ARG_PROGRAM OR NOT DEFINED VELMORA_ARTWORK_${ARG_PROGRAM})
    message(FATAL_ERROR "velmora_artwork(${target}): PROGRAM must be one of ${VELMORA_ARTWORK_PROGRAMS}")
  endif()
  set(ids ${ARG_IDS})
  if(NOT ids)
    set(ids ${VELMORA_ARTWORK_${ARG_PROGRAM}})
  endif()
  set(groups "")
  foreach(id IN LISTS ids)
    if(NOT id IN_LIST VELMORA_ARTWORK_${ARG_PROGRAM})
      message(FATAL_ERROR "velmora_artwork(${target}): ${ARG_PROGRAM} has no picture ${id}")
    endif()
    set(type PNG)
    if(id EQUAL 128)
      set(type ICON)
    endif()
    list(APPEND groups TYPE ${type} ID ${id} FILE "${VELMORA_ARTWORK_DIR}/${ARG_PROGRAM}/${id}.png")
  endforeach()
  velmora_resources(${target} ${groups})
  add_dependencies(${target} velmora_artwork)
endfunction()
