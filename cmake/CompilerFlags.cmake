# Flags every target of the project shares.
add_library(ranveko_flags INTERFACE)
target_compile_options(ranveko_flags INTERFACE -Wall -Wextra)
target_compile_definitions(ranveko_flags INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_KEYWORDS)
