# Flags every target of the project shares.
add_library(ranveko_flags INTERFACE)
# Qt's headers come in as system includes, so only our own code is held to
# these. clang's -Wconversion also brings -Wsign-conversion, which gcc's
# leaves out in C++: the code is held to gcc's sense of it under either.
target_compile_options(ranveko_flags INTERFACE -Wall -Wextra -Wshadow -Wconversion
  $<$<CXX_COMPILER_ID:Clang>:-Wno-sign-conversion>)
if(RANVEKO_WERROR)
  target_compile_options(ranveko_flags INTERFACE -Werror)
endif()
target_compile_definitions(ranveko_flags INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_KEYWORDS)

# The fuzz build instruments everything for libFuzzer's coverage; the
# sanitizer build runs the ordinary suites under ASan and UBSan.
set(ranveko_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
if(RANVEKO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "RANVEKO_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link ${ranveko_san})
  add_link_options(${ranveko_san})
elseif(RANVEKO_SANITIZE)
  add_compile_options(${ranveko_san})
  add_link_options(${ranveko_san})
endif()
