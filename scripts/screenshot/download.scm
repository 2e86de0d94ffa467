; The main window after a download typed into its command line: the board
; already runs its kernel; a filled range is selected.
_connect NOPROMPT
_addselection 1000,13FF
_randomfill
