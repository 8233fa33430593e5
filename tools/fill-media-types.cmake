# Fills a template of the desktop files with the media types that
# make-mime-types listed, one a line in MEDIA_TYPES: @TARNWICK_MIME_TYPES@
# becomes the desktop entry's list ("a;b;"), @TARNWICK_MEDIA_TYPES@ the
# AppStream <mediatype> elements. The other @VARIABLES@ come from the -D
# definitions of the command line.
# Usage: cmake -DMEDIA_TYPES=FILE -DTEMPLATE=FILE -DOUTPUT=FILE [-DNAME=VALUE...] -P fill-media-types.cmake

file(STRINGS "${MEDIA_TYPES}" media_types)
if(NOT media_types)
    message(FATAL_ERROR "${MEDIA_TYPES} lists no media types")
endif()

set(TARNWICK_MIME_TYPES "")
set(elements "")
foreach(media_type IN LISTS media_types)
    string(APPEND TARNWICK_MIME_TYPES "${media_type};")
    list(APPEND elements "    <mediatype>${media_type}</mediatype>")
endforeach()
list(JOIN elements "\n" TARNWICK_MEDIA_TYPES)

configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
