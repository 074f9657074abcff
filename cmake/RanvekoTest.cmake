# ranveko_add_test(NAME name SOURCES a.cpp ... LIBS lib ...)
# One executable per area, run by ctest on the offscreen platform.
function(ranveko_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ranveko_flags Qt6::Test ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_compile_definitions(${T_NAME} PRIVATE
    RANVEKO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    RANVEKO_INSTALL_DATA="${PROJECT_SOURCE_DIR}/data/install")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    TIMEOUT 300)
endfunction()
