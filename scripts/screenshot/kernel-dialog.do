xdotool mousemove 202 8 click 1; sleep 0.5; xdotool key Down Down Down Return; sleep 1; xdotool mousemove 260 273 click 1; sleep 0.3; xdotool mousemove 784 314 click 1
