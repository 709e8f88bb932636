# Installs the build into a fresh folder and checks that everything a user
# needs is in place:
#   cmake -DBUILD=<build dir> -DPREFIX=<folder> -DUI=<ON|OFF> -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected bin/trv_conv share/man/man1/trv_conv.1.gz share/bash-completion/completions/trv_conv
    share/doc/trv-conv/examples/short.rag share/doc/trv-conv/examples/README.md)
if(UI)
  list(APPEND expected bin/trv_window share/man/man1/trv_window.1.gz share/applications/trv_window.desktop
       share/icons/hicolor/scalable/apps/trv_window.svg share/mime/packages/trv-conv.xml)
endif()
foreach(f IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

execute_process(COMMAND "${PREFIX}/bin/trv_conv" --version RESULT_VARIABLE status OUTPUT_VARIABLE version)
if(NOT status EQUAL 0 OR NOT version MATCHES "^trv_conv ")
  message(FATAL_ERROR "the installed trv_conv does not run: ${status} ${version}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
