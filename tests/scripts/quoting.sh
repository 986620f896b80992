# Sourced by the scripts' checks, which write stand-in scripts that must name their folders as text.

# quoted WORD: the word as a POSIX shell reads it back, whatever it holds: in single quotes, each '
# written '\''.
quoted() {
  local quote="'\\''"
  printf "'%s'" "${1//\'/$quote}"
}
