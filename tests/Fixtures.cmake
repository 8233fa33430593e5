# Reference spans for the highlighting samples: the same bundle the program
# compiles in, evaluated by Node, tokenises every file of tests/samples and a
# generated text of each grammar. tst_bridge checks that Qt's engine gives the
# very same spans.

set(TARNWICK_SAMPLES_DIR ${CMAKE_CURRENT_SOURCE_DIR}/samples)
set(TARNWICK_NODE_TOKENS ${CMAKE_CURRENT_BINARY_DIR}/node-tokens.json)
file(GLOB TARNWICK_SAMPLES CONFIGURE_DEPENDS ${TARNWICK_SAMPLES_DIR}/*)

add_custom_command(
    OUTPUT ${TARNWICK_NODE_TOKENS}
    COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/node-tokens.mjs
            ${TARNWICK_BUNDLE} ${TARNWICK_SAMPLES_DIR} ${TARNWICK_NODE_TOKENS}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/node-tokens.mjs ${CMAKE_SOURCE_DIR}/tools/generated-texts.mjs
            ${TARNWICK_BUNDLE} ${TARNWICK_SAMPLES}
    COMMENT "Tokenising the highlighting samples with Node")

add_custom_target(node_tokens DEPENDS ${TARNWICK_NODE_TOKENS})
# The bundle's rule belongs to the core library's generated-resource target in
# the top directory; it must run first so that the bundle exists when Node reads it.
if(TARNWICK_GENERATED_RESOURCE_TARGETS)
    add_dependencies(node_tokens ${TARNWICK_GENERATED_RESOURCE_TARGETS})
else()
    add_dependencies(node_tokens tarnwick_core)
endif()

if(TARGET tst_bridge)
    add_dependencies(tst_bridge node_tokens)
    target_compile_definitions(tst_bridge PRIVATE
        TARNWICK_NODE_TOKENS="${TARNWICK_NODE_TOKENS}"
        TARNWICK_SAMPLES_DIR="${TARNWICK_SAMPLES_DIR}"
        TARNWICK_STRETCH_SEARCH_CHECK="${CMAKE_CURRENT_SOURCE_DIR}/stretch-search-check.js"
        TARNWICK_ESCAPE_TABLE_CHECK="${CMAKE_CURRENT_SOURCE_DIR}/escape-table-check.js")
endif()

# Our tokenizer against Prism's own, both in Node on the same bundle, over the
# samples and generated texts of 50 to 200 KB in every grammar; and the
# tokenizer's search of long stretches against the search of the cut-out text,
# for every pattern of every grammar and for a table of escapes.
add_test(NAME tokenizer_matches_prism
         COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/compare-tokenizers.mjs
                 ${TARNWICK_BUNDLE} ${TARNWICK_SAMPLES_DIR})
add_test(NAME stretch_search_matches_cut_out
         COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check-stretch-search.mjs
                 ${TARNWICK_BUNDLE} ${CMAKE_CURRENT_SOURCE_DIR}/stretch-search-check.js checkStretchSearch)
add_test(NAME escape_table_matches_cut_out
         COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check-stretch-search.mjs
                 ${TARNWICK_BUNDLE} ${CMAKE_CURRENT_SOURCE_DIR}/escape-table-check.js checkEscapeTable)
