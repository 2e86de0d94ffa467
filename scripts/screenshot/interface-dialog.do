xdotool mousemove 202 8 click 1; sleep 0.5; xdotool key Down Return; sleep 1; xdotool mousemove 447 259 click 1
