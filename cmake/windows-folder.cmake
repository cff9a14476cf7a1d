# The folder a Windows user copies: bin/ with vesmora.exe and Tcl/Tk's DLLs, lib/ with their scripts
# beside it, where Tcl looks for them (../lib/tcl8.6 from the folder of tcl86.dll) wherever the folder
# is copied to; lib/tcl8 holds the Tcl modules, msgcat among them, which Tk loads.
# vesmora is a windowed program: started from Explorer it opens no console window.
set_target_properties(vesmora PROPERTIES
  WIN32_EXECUTABLE ON
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/vesmora/bin)

# The Tcl/Tk install the program was linked against: the DLLs sit in its bin/, the scripts in its lib/.
get_filename_component(tcltk_prefix ${TCL_LIBRARY} DIRECTORY)
get_filename_component(tcltk_prefix ${tcltk_prefix} DIRECTORY)
file(GLOB tcltk_dlls ${tcltk_prefix}/bin/*.dll)
set(VESMORA_TCLTK_DLL_DIR ${tcltk_prefix}/bin CACHE INTERNAL "Where the Windows programs find Tcl/Tk's DLLs")

add_custom_command(TARGET vesmora POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${tcltk_dlls} $<TARGET_FILE_DIR:vesmora>
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${tcltk_prefix}/lib/tcl8.6 ${CMAKE_BINARY_DIR}/vesmora/lib/tcl8.6
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${tcltk_prefix}/lib/tk8.6 ${CMAKE_BINARY_DIR}/vesmora/lib/tk8.6
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${tcltk_prefix}/lib/tcl8 ${CMAKE_BINARY_DIR}/vesmora/lib/tcl8
  VERBATIM)
