# Run by `cmake --install` (after the variables BRINDLEWICK_* are set): writes the desktop entry with the
# installed executable's path, and the game's section of the machine-wide registry file, whose
# "InstallPath" names the folder that holds data/pack0.pak.
#
# The registry file is <first folder of XDG_CONFIG_DIRS>/corvantis/registry.ini; XDG_CONFIG_DIRS is
# /etc/xdg unless set. A prefix of /usr or /usr/local writes it there; any other prefix writes
# <prefix>/etc/xdg/corvantis/registry.ini, and the game needs XDG_CONFIG_DIRS to name <prefix>/etc/xdg
# (the desktop entry then starts it so; that list is split at colons, so such a prefix holds none).

# desktop_exec_argument(<out> <argument>): one argument as a desktop entry's Exec key holds it, so that a
# desktop runs it as it stands, whatever characters it holds. One that holds a character the key reserves
# is put in double quotes, in which ", `, $ and \ take a backslash; % is written %% (a field code starts
# with it). (Each argument goes alone: a CMake list would split a path at ; and keep a [ from splitting.)
function(desktop_exec_argument out argument)
  if(argument MATCHES "[] \t\n\r\"'\\<>~|&;$*?#()`[]")
    string(REPLACE "\\" "\\\\" argument "${argument}")
    string(REPLACE "\"" "\\\"" argument "${argument}")
    string(REPLACE "`" "\\`" argument "${argument}")
    string(REPLACE "$" "\\$" argument "${argument}")
    set(argument "\"${argument}\"")
  endif()
  string(REPLACE "%" "%%" argument "${argument}")
  set(${out} "${argument}" PARENT_SCOPE)
endfunction()

# desktop_exec_value(<out> <command line>): the Exec key's value for arguments quoted as above and
# joined by blanks. The value is a string, whose own escapes (\\ for a backslash, \n, \t, \r) a desktop
# reads before it splits the arguments.
function(desktop_exec_value out line)
  string(REPLACE "\\" "\\\\" line "${line}")
  string(REPLACE "\n" "\\n" line "${line}")
  string(REPLACE "\t" "\\t" line "${line}")
  string(REPLACE "\r" "\\r" line "${line}")
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

set(prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr" OR prefix STREQUAL "/usr/local")
  set(config_dir "/etc/xdg")
  desktop_exec_argument(game "${prefix}/${BRINDLEWICK_BINDIR}/brindlewick")
  set(exec "${game}")
else()
  if(IS_ABSOLUTE "${BRINDLEWICK_SYSCONFDIR}")
    set(config_dir "${BRINDLEWICK_SYSCONFDIR}/xdg")
  else()
    set(config_dir "${prefix}/${BRINDLEWICK_SYSCONFDIR}/xdg")
  endif()
  desktop_exec_argument(setting "XDG_CONFIG_DIRS=${config_dir}")
  desktop_exec_argument(game "${prefix}/${BRINDLEWICK_BINDIR}/brindlewick")
  # env reads every argument before its command that holds a = as one more setting, so a game whose path
  # holds one would never start: env starts a shell, which starts the game, handed to it as an argument
  # of its own (its $0), as it stands.
  desktop_exec_argument(start "exec \"$0\"")
  set(exec "env ${setting} sh -c ${start} ${game}")
endif()
desktop_exec_value(BRINDLEWICK_EXEC "${exec}")

set(desktop "$ENV{DESTDIR}${prefix}/${BRINDLEWICK_DATADIR}/applications/brindlewick.desktop")
message(STATUS "Installing: ${desktop}")
configure_file("${BRINDLEWICK_DESKTOP_IN}" "${desktop}" @ONLY)

# Other sections of an existing file stay; the game's own section is replaced.
set(registry "$ENV{DESTDIR}${config_dir}/corvantis/registry.ini")
set(section "[${BRINDLEWICK_REGISTRY_KEY}]\nInstallPath=${prefix}/${BRINDLEWICK_DATADIR}/brindlewick\n")
set(kept "")
if(EXISTS "${registry}")
  file(READ "${registry}" kept)
  string(TOLOWER "${kept}" lower)
  string(TOLOWER "[${BRINDLEWICK_REGISTRY_KEY}]" own)
  string(FIND "${lower}" "${own}" at)
  if(at GREATER -1)
    string(SUBSTRING "${kept}" 0 ${at} before)
    string(SUBSTRING "${kept}" ${at} -1 rest)
    string(FIND "${rest}" "\n[" next)
    set(after "")
    if(next GREATER -1)
      math(EXPR next "${next} + 1")
      string(SUBSTRING "${rest}" ${next} -1 after)
    endif()
    set(kept "${before}${after}")
  endif()
  if(NOT kept STREQUAL "" AND NOT kept MATCHES "\n$")
    string(APPEND kept "\n")
  endif()
endif()
message(STATUS "Installing: ${registry}")
file(WRITE "${registry}" "${kept}${section}")
