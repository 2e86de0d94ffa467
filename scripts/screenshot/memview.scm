; The main window as a user sees it at work: connected to the simulated
; board (the monitor's area in its own colour), an image loaded, part of it
; downloaded (in sync with the target), a selection.
_connect
_load demo.hex
_clearselections
_addselection F560,F57F
_download
_clearselections
_addselection F540,F55F
