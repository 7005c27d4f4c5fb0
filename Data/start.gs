; The first game script, run once when the game starts: it binds the game
; callbacks of the front end.

; After the start-up the main menu is opened through the dialog queue.
26 { 21 AddCallbackToDialogQueue } setgamecallback
21 { "Start_Dlg" Dlg_Open } setgamecallback
; Queued message boxes (text, substitute, corner) show in the general OK box.
33 { OpenOkMessageBox } setgamecallback
; The autosave ("AutoSave") and the Q quick save ("quicksave") save the game
; under the name they are given; the save toggles the pause, and the second
; toggle leaves the game running as it was, without the pause box.
22 { dosavegame PauseGame "PauseGame_Dlg" Dlg_Close } setgamecallback

; The tile sets of the maps and their elevation ranges.
"tilesets.gs" run
