# Compiled-in resources. The catalogue is stored compressed; the icon and the
# script bundle are generated at build time by the helpers under tools/.

set(TARNWICK_ICON ${CMAKE_BINARY_DIR}/resources/tarnwick.png)
add_custom_command(
    OUTPUT ${TARNWICK_ICON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
    COMMAND make-icon ${TARNWICK_ICON}
    DEPENDS make-icon
    COMMENT "Drawing the application icon")

set(TARNWICK_DESKTOP_ICON ${CMAKE_BINARY_DIR}/resources/256x256/tarnwick.png)
add_custom_command(
    OUTPUT ${TARNWICK_DESKTOP_ICON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources/256x256
    COMMAND make-icon ${TARNWICK_DESKTOP_ICON} 256
    DEPENDS make-icon
    COMMENT "Drawing the desktop icon")
add_custom_target(desktop_icon ALL DEPENDS ${TARNWICK_DESKTOP_ICON})

set(TARNWICK_BUNDLE ${CMAKE_BINARY_DIR}/resources/Prism.bundle.js)
add_custom_command(
    OUTPUT ${TARNWICK_BUNDLE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
    COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make-bundle.mjs ${TARNWICK_BUNDLE}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/make-bundle.mjs
            ${CMAKE_SOURCE_DIR}/syntax/bridge.js
            ${CMAKE_SOURCE_DIR}/syntax/head-pattern.js
            ${CMAKE_SOURCE_DIR}/syntax/tokenizer.js
            ${CMAKE_SOURCE_DIR}/syntax/regexp-source-guard.js
            ${CMAKE_SOURCE_DIR}/resources/Languages.json
            ${CMAKE_SOURCE_DIR}/package-lock.json
    COMMENT "Bundling Prism with our tokenizer and the bridge script")

qt_add_resources(tarnwick_core "catalogue"
    PREFIX "/resources"
    BASE ${CMAKE_SOURCE_DIR}/resources
    OPTIONS --compress 9 --threshold 0
    FILES ${CMAKE_SOURCE_DIR}/resources/Languages.json)

set_source_files_properties(${TARNWICK_BUNDLE} PROPERTIES QT_RESOURCE_ALIAS Prism.bundle.js GENERATED TRUE)
set_source_files_properties(${TARNWICK_ICON} PROPERTIES QT_RESOURCE_ALIAS tarnwick.png GENERATED TRUE)
qt_add_resources(tarnwick_core "generated"
    PREFIX "/resources"
    FILES ${TARNWICK_BUNDLE} ${TARNWICK_ICON}
    OUTPUT_TARGETS TARNWICK_GENERATED_RESOURCE_TARGETS)

qt_add_resources(tarnwick_core "themes"
    PREFIX "/data"
    BASE ${CMAKE_SOURCE_DIR}/resources
    FILES ${CMAKE_SOURCE_DIR}/resources/Themes.json)
