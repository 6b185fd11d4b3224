# The example kits: NAME.KTL made from each examples/NAME.csv by the program just built, with
# its own import, so the examples are always what the current program writes. scripts/run
# starts the program on a copy of them in build/examples/ (which is why this is no
# subdirectory of the build).
file(GLOB EXAMPLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.csv)
set(TORVIK_EXAMPLES_DIR ${CMAKE_BINARY_DIR}/examples-src)
set(EXAMPLE_KITS)
foreach(csv ${EXAMPLE_SOURCES})
  get_filename_component(name ${csv} NAME_WE)
  string(TOUPPER ${name} name)
  set(kit ${TORVIK_EXAMPLES_DIR}/${name}.KTL)
  add_custom_command(
    OUTPUT ${kit}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TORVIK_EXAMPLES_DIR}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${kit}
    COMMAND $<TARGET_FILE:torvik> import --data ${TORVIK_EXAMPLES_DIR} ${csv} ${name}.KTL
    DEPENDS ${csv} torvik
    COMMENT "Example kit ${name}.KTL"
    VERBATIM)
  list(APPEND EXAMPLE_KITS ${kit})
endforeach()
add_custom_target(torvik_examples ALL DEPENDS ${EXAMPLE_KITS})
