; The SFR pane connected to the simulated board: eight SFRs of set 0, some
; written first so that the refresh shows the target's values.
_connect
_addsfr SYSCON
_addsfr BUSCON0
_addsfr PSW
_addsfr DPP0
_addsfr DPP1
_addsfr CSP
_addsfr ZEROS
_addsfr ONES
_addsfr PSW,1
_w16 FF12,E204
_w16 FF0C,04C0
_w16 FF10,0800
_w16 FE00,0003
_w16 FF1E,FFFF
_refreshsfr
