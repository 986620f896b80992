# The "tool" of the pictures folder: for each line "<name> <text>" of LIST writes OUT/<name>.txt holding
# the text, so that the list alone decides which files there are.
file(STRINGS ${LIST} lines)
foreach(line ${lines})
  string(REGEX MATCH "^([a-z/]+) (.*)$" unused "${line}")
  file(WRITE ${OUT}/${CMAKE_MATCH_1}.txt "${CMAKE_MATCH_2}\n")
endforeach()
