# The command line sits above the status bar, across the window.
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove --window "$win" 200 $((HEIGHT - 36)) click 1
xdotool type --delay 40 "_download"
xdotool key Return
sleep 0.5
