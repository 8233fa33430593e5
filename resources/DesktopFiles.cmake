# What a desktop needs besides the program: the desktop entry and the
# AppStream metadata, both listing the media types of the languages the
# catalogue colours as the shared MIME database names them on this machine,
# and the manual page made from the program's own --help and --version.
# The icons are drawn in Resources.cmake; installation is in the root list file.

set(TARNWICK_MEDIA_TYPES_LIST ${CMAKE_BINARY_DIR}/resources/media-types.txt)
add_custom_command(
    OUTPUT ${TARNWICK_MEDIA_TYPES_LIST}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
    COMMAND make-mime-types ${CMAKE_SOURCE_DIR}/resources/Languages.json ${TARNWICK_MEDIA_TYPES_LIST}
    DEPENDS make-mime-types ${CMAKE_SOURCE_DIR}/resources/Languages.json
    COMMENT "Looking up the media types of the catalogue's file names")

set(TARNWICK_DESKTOP_ENTRY ${CMAKE_BINARY_DIR}/resources/${TARNWICK_APP_ID}.desktop)
set(TARNWICK_METAINFO ${CMAKE_BINARY_DIR}/resources/${TARNWICK_APP_ID}.metainfo.xml)
foreach(output IN ITEMS ${TARNWICK_DESKTOP_ENTRY} ${TARNWICK_METAINFO})
    get_filename_component(output_name ${output} NAME)
    set(template ${CMAKE_SOURCE_DIR}/resources/${output_name}.in)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND}
                -DMEDIA_TYPES=${TARNWICK_MEDIA_TYPES_LIST} -DTEMPLATE=${template} -DOUTPUT=${output}
                -DTARNWICK_APP_ID=${TARNWICK_APP_ID} -DTARNWICK_HOMEPAGE=${TARNWICK_HOMEPAGE}
                -DTARNWICK_VERSION=${PROJECT_VERSION}
                -P ${CMAKE_SOURCE_DIR}/tools/fill-media-types.cmake
        DEPENDS ${TARNWICK_MEDIA_TYPES_LIST} ${template} ${CMAKE_SOURCE_DIR}/tools/fill-media-types.cmake
        COMMENT "Writing ${output_name}")
endforeach()
add_custom_target(desktop_files ALL DEPENDS ${TARNWICK_DESKTOP_ENTRY} ${TARNWICK_METAINFO})

find_program(HELP2MAN_EXECUTABLE help2man REQUIRED)
set(TARNWICK_MANUAL_PAGE ${CMAKE_BINARY_DIR}/docs/tarnwick.1)
add_custom_command(
    OUTPUT ${TARNWICK_MANUAL_PAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/docs
    COMMAND ${HELP2MAN_EXECUTABLE} --no-info --section=1
            --include=${CMAKE_SOURCE_DIR}/docs/tarnwick.h2m
            --output=${TARNWICK_MANUAL_PAGE}
            $<TARGET_FILE:tarnwick>
    DEPENDS tarnwick ${CMAKE_SOURCE_DIR}/docs/tarnwick.h2m
    COMMENT "Writing the manual page from tarnwick --help and --version")
add_custom_target(manual_page ALL DEPENDS ${TARNWICK_MANUAL_PAGE})
