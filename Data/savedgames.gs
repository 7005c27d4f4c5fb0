; The setup screen's saved-game panel: the current noble's saved games, by name,
; run by the main menu's Load Game and the setup's Saved games tab.
"Player_setup_CampaignPanel" Dlg_IsOpened { "Player_setup_CampaignPanel" Dlg_Close } if
"Player_setup_BattlePanel" Dlg_IsOpened { "Player_setup_BattlePanel" Dlg_Close } if
CleanUpDescriptionsAndVictoryOnSaveTabHit
"Player_setup_SaveGamePanel" Dlg_Open
getcurrentnoblepath "*.qxg" { deletefilenameext "Player_setup_SaveGameListbox" exch 0 Dlg_AddListItem } enumfiles pop
HideGoButtonFromSavePanel
ShowGoButtonFromSavePanel
