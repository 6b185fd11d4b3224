# Warnings for all targets of the project; errors when TORVIK_WERROR is set (CI).
add_compile_options(-Wall -Wextra)
# g++ 12 reports false -Wrestrict positives inside std::string concatenation at -O2.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()
if(TORVIK_WERROR)
  add_compile_options(-Werror)
endif()
