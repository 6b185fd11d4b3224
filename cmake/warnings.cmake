# Warnings for all targets of the project; errors when TORVIK_WERROR is set (CI).
add_compile_options(-Wall -Wextra)
if(TORVIK_WERROR)
  add_compile_options(-Werror)
endif()
