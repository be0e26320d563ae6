# Writes an EPUB 3 folder that names what it should not into a new folder under WORK: a
# photograph the manifest calls XHTML opening the spine, a chapter holding a Latin-1 byte, a
# word found far into a long chapter, and contents entries climbing out of the book or naming
# its data. Runs lectoro-host on it three times (the snapshot, the search demo, the contents
# demo), checks what each printed and removes the folder.
# -DHOST=<program> -DWORK=<folder> -DJPEG=<a photograph>
string(RANDOM LENGTH 12 suffix)
set(book "${WORK}/hostile-epub-${suffix}")
file(REMOVE_RECURSE "${book}")
file(WRITE "${book}/mimetype" "application/epub+zip")
file(WRITE "${book}/META-INF/container.xml" [=[<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles><rootfile full-path="OEBPS/book.opf" media-type="application/oebps-package+xml"/></rootfiles>
</container>]=])
file(WRITE "${book}/OEBPS/book.opf" [=[<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0" unique-identifier="uid">
  <metadata xmlns:dc="http://purl.org/dc/elements/1.1/">
    <dc:identifier id="uid">urn:uuid:host-hostile-0001</dc:identifier>
    <dc:title>The Hostile Shore</dc:title>
    <dc:language>en</dc:language>
  </metadata>
  <manifest>
    <item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>
    <item id="photo" href="photo.jpg" media-type="application/xhtml+xml"/>
    <item id="shore" href="shore.xhtml" media-type="application/xhtml+xml"/>
    <item id="river" href="river.xhtml" media-type="application/xhtml+xml"/>
    <item id="data" href="data.json" media-type="application/json"/>
  </manifest>
  <spine><itemref idref="photo"/><itemref idref="shore"/><itemref idref="river"/></spine>
</package>]=])
file(WRITE "${book}/OEBPS/nav.xhtml" [=[<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><body>
  <nav epub:type="toc"><ol>
    <li><a href="shore.xhtml">The Shore</a></li>
    <li><a href="river.xhtml">The River</a></li>
    <li><a href="../../../../etc/passwd">Outside</a></li>
    <li><a href="data.json">The Data</a></li>
  </ol></nav>
</body></html>]=])
file(COPY_FILE "${JPEG}" "${book}/OEBPS/photo.jpg")
file(WRITE "${book}/OEBPS/data.json" [=[{"secret": 1}]=])
string(ASCII 233 latin1)
file(WRITE "${book}/OEBPS/shore.xhtml" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>
<h1>The Shore</h1><p>A caf${latin1} stood by the sea wall, its shutters blue.</p>
</body></html>")
set(prose "<p>A zephyr stirred the reeds at dawn.</p>")
foreach(paragraph RANGE 60)
  string(APPEND prose "<p>The ferry crossed the grey water slowly, and the gulls followed it out past the pier, paragraph ${paragraph}.</p>")
endforeach()
string(APPEND prose "<p>At dusk a second zephyr came down the river.</p>")
file(WRITE "${book}/OEBPS/river.xhtml" "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><h1>The River</h1>${prose}</body></html>")

function(run_host expected_code)
  execute_process(COMMAND ${HOST} --book ${book} ${ARGN}
    RESULT_VARIABLE code
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
  message("${output}${errors}")
  if(NOT "${code}" STREQUAL "${expected_code}")
    file(REMOVE_RECURSE "${book}")
    message(FATAL_ERROR "lectoro-host ${ARGN} exited with '${code}'")
  endif()
  set(output "${output}${errors}" PARENT_SCOPE)
endfunction()

function(expect_output)
  foreach(expected ${ARGN})
    if(NOT output MATCHES "${expected}")
      file(REMOVE_RECURSE "${book}")
      message(FATAL_ERROR "lectoro-host output lacks '${expected}'")
    endif()
  endforeach()
endfunction()

# The photograph is left out of the reading order, the host told why, and the page holding
# the Latin-1 byte paints.
run_host(0 --snapshot "${book}-snapshot.png")
expect_output("photo.jpg \\(application/xhtml\\+xml, but its bytes are no markup\\)"
  "Chapter photo.jpg shown otherwise than written: its bytes are no markup [^\n]*; left out of the reading order"
  "the contents entry \"Outside\" leads out of the book; not listed"
  "Snapshot written to" "Shelf snapshot written to")
file(REMOVE "${book}-snapshot.png" "${book}-snapshot-shelf.png")

# The second "zephyr" lies pages into its chapter: picked, that page comes on screen, marked.
run_host(0 --demo-search zephyr)
expect_output("Picked hit 2 \\(river.xhtml\\); now at river.xhtml; page ([2-9]|[1-9][0-9]+) of [0-9]+ of the chapter; on screen: yes; marked: yes")

# The third entry (the one climbing out is not listed) names the book's data: the panel
# closes and the page stays.
run_host(0 --demo-contents)
expect_output("Contents \\(3 chapters\\)"
  "Picked \"The Data\""
  "The entry leads to data.json, no chapter of the reading order: Panel closed: yes; now at shore.xhtml")
file(REMOVE_RECURSE "${book}")
