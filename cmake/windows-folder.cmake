# A folder as a Windows user copies it: bin/ with the program and Tcl/Tk's DLLs, lib/ with their
# scripts beside it, where Tcl looks for them (../lib/tcl8.6 from the folder of tcl86.dll) wherever
# the folder is copied to; lib/tcl8 holds the Tcl modules, msgcat among them, which Tk loads.

# The Tcl/Tk install the programs are linked against: the DLLs sit in its bin/, the scripts in its lib/.
get_filename_component(tcltk_prefix ${TCL_LIBRARY} DIRECTORY)
get_filename_component(tcltk_prefix ${tcltk_prefix} DIRECTORY)
file(GLOB tcltk_dlls ${tcltk_prefix}/bin/*.dll)

# Makes target a windowed program (started from Explorer it opens no console window) built into
# folder/bin, with Tcl/Tk beside it.
function(windows_program_folder target folder)
  set_target_properties(${target} PROPERTIES
    WIN32_EXECUTABLE ON
    RUNTIME_OUTPUT_DIRECTORY ${folder}/bin)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${tcltk_dlls} ${folder}/bin
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${tcltk_prefix}/lib/tcl8.6 ${folder}/lib/tcl8.6
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${tcltk_prefix}/lib/tk8.6 ${folder}/lib/tk8.6
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${tcltk_prefix}/lib/tcl8 ${folder}/lib/tcl8
    VERBATIM)
endfunction()
