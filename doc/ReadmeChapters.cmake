# cmake -DREADME=README.md -DOUT=DIR "-DCHAPTERS=Heading=file.md|..." -P ReadmeChapters.cmake
# Writes the README's chapters for add-in authors, each "## Heading" with its
# subsections, as pages of their own: the heading becomes the page's title and
# every heading below it moves up one level. The README stays the one text of
# each. Worked on as one string: the text has semicolons, which a CMake list
# would split at.
file(READ ${README} readme)
string(REPLACE "|" ";" chapters "${CHAPTERS}")
# A link to another chapter's heading becomes a link to its page.
set(links "")
foreach(chapter ${chapters})
  string(REGEX MATCH "^([^=]+)=(.+)$" ignored "${chapter}")
  string(TOLOWER "${CMAKE_MATCH_1}" anchor)
  string(REPLACE " " "-" anchor "${anchor}")
  list(APPEND links "${anchor}=${CMAKE_MATCH_2}")
endforeach()
foreach(chapter ${chapters})
  string(REGEX MATCH "^([^=]+)=(.+)$" ignored "${chapter}")
  set(heading "${CMAKE_MATCH_1}")
  set(file "${CMAKE_MATCH_2}")
  string(FIND "${readme}" "\n## ${heading}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "README has no chapter \"## ${heading}\"")
  endif()
  math(EXPR start "${start} + 1")
  string(SUBSTRING "${readme}" ${start} -1 text)
  string(FIND "${text}" "\n## " end)
  if(NOT end EQUAL -1)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${text}" 0 ${end} text)
  endif()
  string(SUBSTRING "${text}" 1 -1 text)
  string(REPLACE "\n###" "\n##" text "${text}")
  foreach(link ${links})
    string(REGEX MATCH "^([^=]+)=(.+)$" ignored "${link}")
    string(REPLACE "](#${CMAKE_MATCH_1})" "](${CMAKE_MATCH_2})" text "${text}")
  endforeach()
  file(WRITE ${OUT}/${file} "${text}")
endforeach()
