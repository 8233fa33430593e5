# The sample language definition that the import error message points to,
# placed beside the built program (installation is in the root list file).

configure_file(${CMAKE_SOURCE_DIR}/Examples/ExampleLanguage.json
               ${CMAKE_BINARY_DIR}/Examples/ExampleLanguage.json COPYONLY)
