eval "$(cat scripts/screenshot/configure-dialog.do)"; xdotool mousemove 730 236 click 1; sleep 0.5; xdotool mousemove 761 494 click 1; sleep 1.5
