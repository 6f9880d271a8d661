# Runs at install time: the launchers name the installed program folder, so
# they are written for the prefix actually installed to (cmake --install
# --prefix, or the packaging prefix for the .deb), not the one configured.
#
# In: NOTAVO_ENTRY_SOURCE_DIR (the .in templates), NOTAVO_ENTRY_BINARY_DIR
# (a scratch folder), NOTAVO_INSTALL_PROGRAM_DIR (relative to the prefix).

# The string escapes of a desktop entry value.
function(notavo_entry_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# One Exec argument: quoted when it holds anything beyond plain path
# characters, with " ` $ \ escaped inside the quotes and % doubled.
function(notavo_exec_argument out path)
  if(path MATCHES "^[A-Za-z0-9/._+-]+$")
    set(${out} "${path}" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "\"" "\\\"" path "${path}")
  string(REPLACE "`" "\\`" path "${path}")
  string(REPLACE "$" "\\$" path "${path}")
  string(REPLACE "%" "%%" path "${path}")
  notavo_entry_string(path "\"${path}\"")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

set(prefix "${CMAKE_INSTALL_PREFIX}")
notavo_entry_string(NOTAVO_PATH "${prefix}/${NOTAVO_INSTALL_PROGRAM_DIR}")

foreach(program IN LISTS NOTAVO_ENTRY_PROGRAMS)
  notavo_exec_argument(NOTAVO_EXEC "${prefix}/bin/${program}")
  configure_file("${NOTAVO_ENTRY_SOURCE_DIR}/${program}.desktop.in"
                 "${NOTAVO_ENTRY_BINARY_DIR}/${program}.desktop" @ONLY)
  file(INSTALL "${NOTAVO_ENTRY_BINARY_DIR}/${program}.desktop"
       DESTINATION "${prefix}/share/applications")
endforeach()
