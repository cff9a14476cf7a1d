# A stand-in for the compiler: prints the arguments it was given, then runs
# the "script" it was asked to compile, which tells it what else to print and
# which exit status to end with.
import runpy
import sys

print("nuitka", *sys.argv[1:], flush=True)
script = sys.argv[-1] if len(sys.argv) > 1 else ""
if script.endswith(".py"):
    try:
        runpy.run_path(script, run_name="__main__")
    except FileNotFoundError:
        pass
