; The debug window's picture (scripts/screenshot.sh --scenario debug): its code
; on the simulated board; the load leaves it selected, so the window lists it.
_connect NOPROMPT
_load debug.hex
_download
