# vesmora.exe under Wine, driven from outside with real keys and the
# clipboard, building with a stand-in python.exe that records how it was
# started. Each script gets the program, the stand-in and the Wine prefix.
add_executable(standin_python ${CMAKE_CURRENT_LIST_DIR}/../support/standin_python.c)
target_compile_options(standin_python PRIVATE -municode)
target_link_options(standin_python PRIVATE -municode)
add_dependencies(unit_tests standin_python)  # the quoting's round trip through the real cmd.exe

file(GLOB wine_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.sh)
foreach(script ${wine_scripts})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME wine.${name}
           COMMAND bash ${script} $<TARGET_FILE:vesmora> $<TARGET_FILE:standin_python> ${CMAKE_BINARY_DIR}/wineprefix
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(wine.${name} PROPERTIES RESOURCE_LOCK display TIMEOUT 180)
endforeach()
