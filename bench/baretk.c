/* Benchmark reference: a bare Tk window titled "bare" with one label, doing nothing. */
#include <stdio.h>
#include <tcl.h>
#include <tk.h>

int main(int argc, char** argv) {
  (void)argc;
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK ||
      Tcl_Eval(interp, "wm title . bare; label .l -text {a bare Tk window}; pack .l") != TCL_OK) {
    fprintf(stderr, "baretk: %s\n", Tcl_GetStringResult(interp));
    return 1;
  }
  Tk_MainLoop();
  return 0;
}
