; The message window of _cmessage beside the main window: a text, a
; variable and a quoted piece, each on a line of its own.
_assign %1=2A
_cmessage "Flashing sector",%1,"- please wait"
