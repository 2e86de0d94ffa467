# The debug window opens from the toolbar; breakpoints at its first line and
# at 008012, then GO runs the target to the second.
xdotool mousemove 392 38 click 1          # Disassemble / Debug
sleep 1
xdotool mousemove 23 20 click 1           # breakpoint at 008000
sleep 0.3
xdotool mousemove 23 156 click 1          # breakpoint at 008012
sleep 0.3
xdotool mousemove 50 397 click 1          # GO
sleep 0.5
