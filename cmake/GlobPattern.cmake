# brindlewick_glob_folder(<out var> <folder>): <folder> written as the fixed start of a file(GLOB) or
# file(GLOB_RECURSE) pattern, to which the caller appends its wildcards ("${out}/*.cpp").
#
# file(GLOB) reads its whole pattern as a pattern, the folders in it too: a clone at "a[1]" would be
# searched for at "a1", one at "b*" at every folder that starts with b. The characters the glob reads as
# wildcards ([, * and ?) each go into a bracket of their own, which matches that character alone; every
# other character (blanks, quotes, parentheses, ], {, +, &, $, ^, letters of any script) matches itself
# as it is. A relative pattern gets the current source folder prepended, unescaped: patterns are built
# from a full path.
function(brindlewick_glob_folder out folder)
  string(REPLACE "[" "[[]" folder "${folder}")
  string(REPLACE "*" "[*]" folder "${folder}")
  string(REPLACE "?" "[?]" folder "${folder}")
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()
