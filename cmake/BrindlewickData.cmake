# The data build's rules, used by content/ and by the data build's own test (tests/content/databuild).
#
# Every data part is a custom target that writes files into the staging folder
# ${BRINDLEWICK_DATA_STAGE}/data (which mirrors the base folder) and names every file it writes there:
# either at configure time (FILES), or, when its tool decides what it writes, in a manifest it writes
# after the tool (MANIFESTS). The pack holds exactly the named files, and packing first removes every
# other file from the staging folder: a file whose source was renamed or removed neither stays in the
# pack nor in the staging folder, in a fresh build folder as in an old one.
#
# The including project sets BRINDLEWICK_DATA_STAGE before it adds parts.

set(BRINDLEWICK_DATA_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/DataStage.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/GlobPattern.cmake)

# brindlewick_data_part(<target> [FILES <file>...] [MANIFESTS <manifest>...]): the pack target builds
# <target> before packing. FILES are what the target writes into the staging folder (full paths below
# ${BRINDLEWICK_DATA_STAGE}/data); MANIFESTS are files the target writes (see
# brindlewick_data_manifest_command) that list what it staged. The pack is made again when one of them is
# newer than the pack.
function(brindlewick_data_part target)
  cmake_parse_arguments(ARG "" "" "FILES;MANIFESTS" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "brindlewick_data_part(${target}): unexpected ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  foreach(file ${ARG_FILES})
    string(FIND "${file}" "${BRINDLEWICK_DATA_STAGE}/data/" at)
    if(NOT at EQUAL 0)
      message(FATAL_ERROR "brindlewick_data_part(${target}): ${file} is not in the staging folder "
                          "${BRINDLEWICK_DATA_STAGE}/data (a file listing what a tool wrote is a manifest)")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY BRINDLEWICK_DATA_PARTS ${target})
  set_property(GLOBAL APPEND PROPERTY BRINDLEWICK_DATA_FILES ${ARG_FILES})
  set_property(GLOBAL APPEND PROPERTY BRINDLEWICK_DATA_MANIFESTS ${ARG_MANIFESTS})
endfunction()

# brindlewick_data_copy(<source folder> <stage folder> <out list> <file>...): copies each file unchanged
# into the stage folder and appends the copies to <out list>.
function(brindlewick_data_copy source stage out)
  set(copies ${${out}})
  foreach(name ${ARGN})
    add_custom_command(
      OUTPUT ${stage}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${source}/${name} ${stage}/${name}
      DEPENDS ${source}/${name}
      VERBATIM)
    list(APPEND copies ${stage}/${name})
  endforeach()
  set(${out} ${copies} PARENT_SCOPE)
endfunction()

# brindlewick_data_manifest_command(<folder> <manifest> <out var>): the command that writes <manifest>,
# listing every file below <folder> (a folder in the staging folder that one part's tool fills alone,
# emptied before the tool runs), for the last COMMAND of that part's custom command.
function(brindlewick_data_manifest_command folder manifest out)
  set(${out} ${CMAKE_COMMAND} -DMODE=manifest -DSTAGE=${BRINDLEWICK_DATA_STAGE}/data -DFOLDER=${folder}
             -DMANIFEST=${manifest} -P ${BRINDLEWICK_DATA_SCRIPT} PARENT_SCOPE)
endfunction()

# brindlewick_data_pack(<target> OUTPUT <pack> QXPAK <qxpak target or path> [ALL]): the target that
# builds every part registered so far and packs exactly the files they name into <pack>. Call it after
# the last part: the names known at configure time are written to a list here.
function(brindlewick_data_pack target)
  cmake_parse_arguments(ARG "ALL" "OUTPUT;QXPAK" "" ${ARGN})
  get_property(parts GLOBAL PROPERTY BRINDLEWICK_DATA_PARTS)
  get_property(files GLOBAL PROPERTY BRINDLEWICK_DATA_FILES)
  get_property(manifests GLOBAL PROPERTY BRINDLEWICK_DATA_MANIFESTS)
  # Rewritten only when the names change, so that configuring again packs nothing again. Each name is
  # its file's path after the staging folder's (brindlewick_data_part checked that it starts so), cut
  # off by its length: the folder's path is text, never a pattern.
  string(LENGTH "${BRINDLEWICK_DATA_STAGE}/data/" stage_length)
  set(names)
  foreach(file ${files})
    string(SUBSTRING "${file}" ${stage_length} -1 name)
    list(APPEND names "${name}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT names)
  list(JOIN names "\n" content)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${content}\n" @ONLY)
  set(lists ${list_file} ${manifests})
  set(list_options)
  foreach(list ${lists})
    list(APPEND list_options --files ${list})
  endforeach()
  if(ARG_ALL)
    set(all ALL)
  endif()
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DMODE=prune -DSTAGE=${BRINDLEWICK_DATA_STAGE}/data -P ${BRINDLEWICK_DATA_SCRIPT}
            -- ${lists}
    COMMAND ${ARG_QXPAK} ${list_options} ${ARG_OUTPUT} ${BRINDLEWICK_DATA_STAGE}/data
    DEPENDS ${ARG_QXPAK} ${lists} ${files} ${BRINDLEWICK_DATA_SCRIPT}
    COMMENT "Packing the data into ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ${all} DEPENDS ${ARG_OUTPUT})
  if(parts)
    add_dependencies(${target} ${parts})
  endif()
endfunction()
