# The Windows program's own tests, run under Wine: its executable is a windowed one, and it starts
# and shows its window.
