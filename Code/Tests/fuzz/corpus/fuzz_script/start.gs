; callbacks of the front end.

; After the start-up the main menu is opened through the dialog queue.
26 { 21 AddCallbackToDialogQueue } setgamecallback
21 { "Start_Dlg" Dlg_Open } setgamecallback
; Queued message boxes (text, substitute, corner) show in the general OK box.
33 { OpenOkMessageBox } setgamecallback

; The tile sets of the maps and their elevation ranges.
