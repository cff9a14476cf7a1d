# The Windows program from outside: its executable's kind, and a start under Wine from a copy of its
# folder. Scripts beside this file; tests/windows/lib.bash is what they share.
set(windows_tests ${CMAKE_CURRENT_SOURCE_DIR}/windows)

add_test(NAME windows.windowed_subsystem
         COMMAND bash ${windows_tests}/windowed_subsystem.sh $<TARGET_FILE:vesmora>)

add_test(NAME windows.start_and_close
         COMMAND bash ${windows_tests}/start_and_close.sh ${CMAKE_BINARY_DIR}/vesmora ${CMAKE_BINARY_DIR}/wineprefix)
set_tests_properties(windows.start_and_close PROPERTIES RESOURCE_LOCK display TIMEOUT 120)
