; The code of the debug window's picture on the simulated board, listed
; from the selection the load leaves.
_connect NOPROMPT
_load debug.hex
_download
