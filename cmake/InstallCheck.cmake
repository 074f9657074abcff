# cmake -DBUILD=<build dir> -DSOURCE=<source dir> -DPREFIX=<scratch prefix> -P InstallCheck.cmake
# Installs the build into a scratch prefix and checks what a desktop needs
# from it: the executables, the shipped data where the editor looks for it,
# and the entry, file type and icon that open a "*.sxml" file in the editor.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

file(GLOB shipped RELATIVE "${SOURCE}/data/install" "${SOURCE}/data/install/*.xml")
set(expected bin/ranveko-spech bin/ranveko-cli share/applications/ranveko-spech.desktop
    share/mime/packages/ranveko-spech.xml share/icons/hicolor/scalable/apps/ranveko-spech.svg
    share/icons/hicolor/scalable/mimetypes/application-x-ranveko-sxml.svg)
foreach(f IN LISTS shipped)
  list(APPEND expected share/ranveko/${f})
endforeach()
foreach(f IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

file(READ "${PREFIX}/share/applications/ranveko-spech.desktop" entry)
file(READ "${PREFIX}/share/mime/packages/ranveko-spech.xml" mime)
foreach(want "Exec=ranveko-spech %f" "MimeType=application/x-ranveko-sxml;" "Name=RANVEKO - Подготовка спецификации")
  string(FIND "${entry}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks \"${want}\"")
  endif()
endforeach()
foreach(want "type=\"application/x-ranveko-sxml\"" "pattern=\"*.sxml\"")
  string(FIND "${mime}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the file type lacks ${want}")
  endif()
endforeach()
find_program(validate desktop-file-validate)
if(validate)
  execute_process(COMMAND "${validate}" "${PREFIX}/share/applications/ranveko-spech.desktop"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(rc OR out)
    message(FATAL_ERROR "desktop-file-validate: ${out}")
  endif()
endif()

# the installed tool reads the installed data
execute_process(COMMAND "${PREFIX}/bin/ranveko-cli" dump "${PREFIX}/share/ranveko/ranveko_vedaz_shtamp.xml"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc OR NOT out MATCHES "Основной")
  message(FATAL_ERROR "ranveko-cli dump of the installed profiles: ${rc} ${err}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
