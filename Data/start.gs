; The first game script, run once when the game starts: it binds the game
; callbacks of the front end.

; After the start-up the main menu is opened through the dialog queue; a game
; started from the command line to host or join goes online instead.
26 { IsLaunchedFromCommandLine { ConnectFromArcade } { 21 AddCallbackToDialogQueue } ifelse } setgamecallback
21 { "Start_Dlg" Dlg_Open } setgamecallback
; Queued message boxes (text, substitute, corner) show in the general OK box.
33 { OpenOkMessageBox } setgamecallback
; The autosave ("AutoSave") and the Q quick save ("quicksave") save the game
; under the name they are given in the current noble's folder, over an older
; save of that name; the save toggles the pause, and the second toggle leaves
; the game running as it was, without the pause box.
22 { getcurrentnoblepath ".qxg" 1 savegame PauseGame "PauseGame_Dlg" Dlg_Close } setgamecallback

; A saved game of the current noble, named without its extension, loaded and
; started on the kingdom view: the setup screen's saved-game panel (32) and the
; in-game load (69). (This first script runs in the system dictionary, where
; nothing can be defined: the two callbacks share one procedure.)
{
  getcurrentnoblepath ".qxg" loadgame
  { 0 showmap "kingdom.gs" run "Resource_Interface_dlg" Dlg_Open kingdom_overview_getitem StartGameAfterLoad } if
} dup 32 exch setgamecallback 69 exch setgamecallback

; The tile sets of the maps and their elevation ranges.
"tilesets.gs" run
; The army and knight tuning.
"armies.gs" run
"knights.gs" run

; The amounts by which play changes the ratings of the houses.
"ratings.gs" run
; The politics tuning: the disposition of houses toward each other.
"politics.gs" run

; The tuning of the parcel kinds.
"parcels.gs" run
"castles.gs" run
; The fiefs and the garrisons of cities and fiefs.
"fiefs.gs" run
"cities.gs" run
; The mercenaries, agents and retainers, their tables and prices, and the ransom times.
"mercenaries.gs" run

; The battle grid: steepness and the movement classes of the tile layers.
"battle.gs" run
; The computer houses: their personalities' defaults, politics and vassals.
"ai.gs" run
; The battle's sound: the battle event limits and the combat ambience layers.
"sounds.gs" run

; The house colours: index, extra value, name key, red, green, blue and the three
; similar colours whose bearers make a house take the other trim. 0..7 are the
; first choices of the setup screens.
0 0 "T_Color_Gules" 178 34 34 8 7 12 colorsystem_settincturecolor
1 0 "T_Color_Azure" 31 78 156 9 16 4 colorsystem_settincturecolor
2 0 "T_Color_Vert" 46 125 50 10 16 17 colorsystem_settincturecolor
3 0 "T_Color_Or" 224 176 48 11 14 17 colorsystem_settincturecolor
4 0 "T_Color_Purpure" 106 44 140 12 1 8 colorsystem_settincturecolor
5 0 "T_Color_Sable" 32 32 32 13 15 4 colorsystem_settincturecolor
6 0 "T_Color_Argent" 232 232 224 14 13 3 colorsystem_settincturecolor
7 0 "T_Color_Tenne" 192 100 42 15 0 11 colorsystem_settincturecolor
8 0 "T_Color_Sanguine" 123 16 16 0 15 4 colorsystem_settincturecolor
9 0 "T_Color_Celeste" 74 144 200 1 16 6 colorsystem_settincturecolor
10 0 "T_Color_Olive" 107 142 35 2 17 11 colorsystem_settincturecolor
11 0 "T_Color_Ochre" 184 134 11 3 7 15 colorsystem_settincturecolor
12 0 "T_Color_Mauve" 160 90 156 4 0 8 colorsystem_settincturecolor
13 0 "T_Color_Cendree" 85 85 85 5 6 9 colorsystem_settincturecolor
14 0 "T_Color_Cream" 216 200 160 6 3 11 colorsystem_settincturecolor
15 0 "T_Color_Brunatre" 139 69 19 7 8 11 colorsystem_settincturecolor
16 0 "T_Color_Teal" 47 143 143 1 2 9 colorsystem_settincturecolor
17 0 "T_Color_Moss" 156 156 64 10 3 2 colorsystem_settincturecolor
; The two trims: 0 silver, 1 gold (index, name key, red, green, blue).
0 "T_Trim_Silver" 236 236 230 colorsystem_settrimcolor
1 "T_Trim_Gold" 230 184 56 colorsystem_settrimcolor
; The neutral symbols of the banners (red, green, blue).
230 230 230 colorsystem_SetEmptyParcelColors
; The 40 heraldry patterns: index, name key, name; each is a cell of the heraldry sheets.
0 "T_Pattern_Pale" "Pale" patternsystem_setdata
1 "T_Pattern_Fess" "Fess" patternsystem_setdata
2 "T_Pattern_Bend" "Bend" patternsystem_setdata
3 "T_Pattern_BendSinister" "Bend Sinister" patternsystem_setdata
4 "T_Pattern_Chevron" "Chevron" patternsystem_setdata
5 "T_Pattern_Cross" "Cross" patternsystem_setdata
6 "T_Pattern_Saltire" "Saltire" patternsystem_setdata
7 "T_Pattern_Chief" "Chief" patternsystem_setdata
8 "T_Pattern_Bordure" "Bordure" patternsystem_setdata
9 "T_Pattern_Pile" "Pile" patternsystem_setdata
10 "T_Pattern_PerPale" "Per Pale" patternsystem_setdata
11 "T_Pattern_PerFess" "Per Fess" patternsystem_setdata
12 "T_Pattern_PerBend" "Per Bend" patternsystem_setdata
13 "T_Pattern_PerSaltire" "Per Saltire" patternsystem_setdata
14 "T_Pattern_Quarterly" "Quarterly" patternsystem_setdata
15 "T_Pattern_PerChevron" "Per Chevron" patternsystem_setdata
16 "T_Pattern_Paly" "Paly" patternsystem_setdata
17 "T_Pattern_Barry" "Barry" patternsystem_setdata
18 "T_Pattern_Bendy" "Bendy" patternsystem_setdata
19 "T_Pattern_Chequy" "Chequy" patternsystem_setdata
20 "T_Pattern_Lozengy" "Lozengy" patternsystem_setdata
21 "T_Pattern_Gyronny" "Gyronny" patternsystem_setdata
22 "T_Pattern_Chevronny" "Chevronny" patternsystem_setdata
23 "T_Pattern_Canton" "Canton" patternsystem_setdata
24 "T_Pattern_Pall" "Pall" patternsystem_setdata
25 "T_Pattern_CrossCouped" "Cross Couped" patternsystem_setdata
26 "T_Pattern_Inescutcheon" "Inescutcheon" patternsystem_setdata
27 "T_Pattern_Roundel" "Roundel" patternsystem_setdata
28 "T_Pattern_ThreeRoundels" "Three Roundels" patternsystem_setdata
29 "T_Pattern_Annulet" "Annulet" patternsystem_setdata
30 "T_Pattern_Mullet" "Mullet" patternsystem_setdata
31 "T_Pattern_Crescent" "Crescent" patternsystem_setdata
32 "T_Pattern_Lozenge" "Lozenge" patternsystem_setdata
33 "T_Pattern_ThreeLozenges" "Three Lozenges" patternsystem_setdata
34 "T_Pattern_Billety" "Billety" patternsystem_setdata
35 "T_Pattern_Fret" "Fret" patternsystem_setdata
36 "T_Pattern_Tower" "Tower" patternsystem_setdata
37 "T_Pattern_Sword" "Sword" patternsystem_setdata
38 "T_Pattern_Crown" "Crown" patternsystem_setdata
39 "T_Pattern_ChiefIndented" "Chief Indented" patternsystem_setdata
; The shields: the backdrop (sprite 0) and the field tinted with the house's colour
; (sprite 1), drawn under the pattern of the 128-pixel sheets; 64-pixel shield sprites.
"graphics/heraldry/Shield_Backdrop.gr2" 0 0 heraldry_setdata
"graphics/heraldry/Shield_Color.gr2" 1 0 heraldry_setdata
64 1 heraldry_setdata

; The interface messages on screen.
"messages.gs" run

; The political screen: D opens it over the kingdom view (23) on its politics
; page, and D or its Close button goes back (18).
23 {
  "Resource_Interface_dlg" Dlg_Close "pli_dlg" Dlg_Open kingdom_overview_getitem
  PLIPopulatePoliticalAttitudeCache PLIResetOverviewMapModes PLIUpdatePoliticalRatings
  PLIUpdateAvailableGoldEdit UpdatePLIPlayerName PLIUpdateAgreementScreen
  "pli_SubPolitics" Dlg_Open PLISetPoliticsTabAsDefault
} setgamecallback
18 { ClosePLI } setgamecallback
; The confirmations of the diplomatic actions: the question names the other
; house (and the region); its yes calls the send function with the values of
; the callback.
12 { 2 "PLIDeclareWar" "T_PLI_ConfirmDeclareWar" PLIAskConfirmation } setgamecallback
13 { 2 "PLIWarn" "T_PLI_ConfirmWarn" PLIAskConfirmation } setgamecallback
14 { 2 "PLIOfferPeace" "T_PLI_ConfirmOfferPeace" PLIAskConfirmation } setgamecallback
15 { 2 "PLIOfferAlliance" "T_PLI_ConfirmOfferAlliance" PLIAskConfirmation } setgamecallback
; Help and an attack are asked of the ally chosen in the page's list, in
; place of the owner of the clicked parcel: (user, owner, region) becomes
; (user, ally, region).
16 {
  exch pop "PLIRequestHelpListbox" dup Dlg_GetSelectedItem Dlg_GetListItemData exch
  3 "PLIRequestHelp" "T_PLI_ConfirmRequestHelp" PLIAskConfirmation
} setgamecallback
17 {
  exch pop "PLIInviteAttackListbox" dup Dlg_GetSelectedItem Dlg_GetListItemData exch
  3 "PLIInviteAttack" "T_PLI_ConfirmInviteAttack" PLIAskConfirmation
} setgamecallback
25 { 2 "PLIBreakAllianceCallback" "T_PLI_ConfirmBreakAlliance" PLIAskConfirmation } setgamecallback

; The kingdom-map screen's questions: hiring a mercenary (vassal, parcel),
; putting a vassal in the place of the one a parcel has (present, dropped, x, y)
; and taking a parcel's vassal away (parcel). All three are answered at once.
9 { PurchaseMercenary } setgamecallback
10 { 4 -1 roll pop AssignVassalToParcel } setgamecallback
11 { RemoveVassalToParcel } setgamecallback

; A ransom demand for the house's captured knights (negotiation, second value)
; opens its dialog; the dialogs of a captor offer (51) and of a captive demand
; (52) open with the offer the interface shows.
50 { openransom } setgamecallback
51 { "Ransom_Captor_Dialog" Dlg_Open } setgamecallback
52 { "Ransom_Captive_Dialog" Dlg_Open } setgamecallback

; The battle map of a combat: how its place on the kingdom map is described.
"battlemaps.gs" run
; The end of combats on the kingdom map: attrition, loot and the winners' morale.
"combats.gs" run
; The cultivation of the parcels: farmable ground, growth, losses and the field
; buildings.
"cultivation.gs" run

; The report of a won battle (its negotiation, the knights taken that could be
; offered back): with knights taken, the report whose button opens their offer.
49 { 0 gt { "Post_Battle_Captured_Dialog" Dlg_Open } if pop } setgamecallback

; The noble portraits: the painted faces of men and of women (men, women).
3 2 portrait_setmaxportraits
; The battle screen's question (X or its Leave button, 24): a house taking part
; in the combat is asked whether to surrender, any other whether to withdraw;
; neither box opens while the battle is decided or the screen is closed. The
; kingdom map's question about an army's combat (61: combat, 1, army) asks the
; same once its values are dropped.
24 {
  bli_userplayer canplayersurrender
  { "Bli_Surrender_Dlg" Dlg_Open }
  { bli_userplayer canplayerwithdraw { "Bli_Withdraw_Dlg" Dlg_Open } if } ifelse
} setgamecallback
61 {
  pop pop pop
  bli_userplayer canplayersurrender
  { "Bli_Surrender_Dlg" Dlg_Open }
  { bli_userplayer canplayerwithdraw { "Bli_Withdraw_Dlg" Dlg_Open } if } ifelse
} setgamecallback
; A battle view opens its screen: the kingdom screen's panels close and the
; company strip and the action buttons open (6). Leaving a kingdom combat's
; battle (2, with 0) closes them again and brings the kingdom screen back; a
; battle of its own (the battle list's) has no kingdom screen to go back to.
6 { close_kingdom_panel open_combat_panel } setgamecallback
2 { pop close_combat_panel combat_is_active? { } { open_kingdom_panel } ifelse } setgamecallback

; The battle screen's company buttons open the formation dialog of their
; company with a right click (event 10, R-Button Up).
"Bli_company0" { open_formation_dialog } 10 Dlg_SetItemEventHandler
"Bli_company1" { open_formation_dialog } 10 Dlg_SetItemEventHandler
"Bli_company2" { open_formation_dialog } 10 Dlg_SetItemEventHandler
"Bli_company3" { open_formation_dialog } 10 Dlg_SetItemEventHandler
"Bli_company4" { open_formation_dialog } 10 Dlg_SetItemEventHandler
"Bli_company5" { open_formation_dialog } 10 Dlg_SetItemEventHandler
"Bli_company6" { open_formation_dialog } 10 Dlg_SetItemEventHandler
"Bli_company7" { open_formation_dialog } 10 Dlg_SetItemEventHandler
"Bli_company8" { open_formation_dialog } 10 Dlg_SetItemEventHandler
"Bli_company9" { open_formation_dialog } 10 Dlg_SetItemEventHandler

; The dialogs' interface sounds play as script effects at full volume.
{ 100 PlaySoundFX } Dlg_SetSoundCallback
; The map editor's exit: the tool bar closes, the editor mode ends and the
; main menu opens again.
CB_EXIT_MAP_EDITOR { "Map_Editor_dlg" Dlg_Close cleareditaction 0 0 seteditmode "Start_Dlg" Dlg_Open } setgamecallback

; The online login screen: forgetting a stored account asks first.
60 { "Gamespy_DeleteAccount_Dlg" Dlg_Open } setgamecallback
; The scenario editor: a double click on a container of its list removes it
; (the list's selected row names it); its exit closes it and leaves the
; editor mode for the main menu.
CB_SCENARIOEDITOR_REMOVE_CONTAINER {
  "Scenario_ContainerListbox" dup Dlg_GetSelectedItem Dlg_GetListItemData RemoveScenarioContainer
  "Scenario_ContainerListbox" Dlg_RemoveAllListItems "Scenario_ContainerListbox" addcontainertolist
} setgamecallback
CB_EXIT_SCENARIO_EDITOR {
  "Scenario_Editor_dlg" Dlg_Close "SEI_House_dlg" Dlg_Close "SEI_Parcel_dlg" Dlg_Close "SEI_Politics_dlg" Dlg_Close
  "SEI_Mercs_dlg" Dlg_Close "ScenarioEditor_CastleList_dlg" Dlg_Close "Map_Editor_River_dlg" Dlg_Close
  cleareditaction 0 0 seteditmode "Start_Dlg" Dlg_Open
} setgamecallback
; The host clicked a player of the staging room or the player setup (63, the
; player's network slot): the slot is kept as phrase keyword 36 and the kick
; dialog asks; its Remove drops that player (kickplayerx).
63 { 36 SetKeywordData "Multiplayer_Kick_Player_Dlg" Dlg_Open } setgamecallback
; The castle editor's calls: a new castle, an existing file overwritten,
; loading refused while the castle has changes, a load, the palette emptied,
; and Exit back to the main menu.
CB_CREATE_NEW_CASTLE { removeallcastlepieces clear_layout place_current_layout } setgamecallback
CB_OVERWRITE_CASTLE { "Castle_Editor_Overwrite_Path" exch Dlg_SetDlgItemText
  "Castle_Editor_Overwrite_Text" exch Dlg_SetDlgItemText "Castle_Editor_Overwrite_dlg" Dlg_Open } setgamecallback
CB_CASTLE_SAVEBEFORELOAD { "T_CE_SaveBeforeLoad" 1 0 OpenOkMessageBox } setgamecallback
CB_LOAD_CASTLE { "Castle_Editor_SaveName_Edit" Dlg_GetDlgItemText load_layout } setgamecallback
CB_CLEAR_CE_COMPONENT_LIST { "Castle_Editor_Palette" Dlg_RemoveAllListItems } setgamecallback
CB_CASTLE_SAVEBEFOREEXITSTANDALONE { CloseCastleEditor } setgamecallback
CB_EXIT_STANDALONE_CASTLE_EDITOR { "Castle_Editor_Dlg" Dlg_Close cleareditaction removeallcastlepieces
  destroybattleserver 0 0 seteditmode 1 400 setcameraclip "Start_Dlg" Dlg_Open } setgamecallback

; The network settings: the game's port, the port of the announcements on the
; local network and the address they go to.
29901 SetNetworkGamePort
6024 SetNetworkDiscoveryPort
"255.255.255.255" SetNetworkDiscoveryAddress

; The online title room's friends: a player of the room picked to become a
; friend (66, its profile) is asked, a friend picked for removal (67) is
; removed; a request of another player (68, its profile) asks in
; "Gamespy_Friend_Request_Dlg", whose Yes accepts that profile and No declines
; it (each button's procedure is made for the profile that asked). A message
; to a friend (65, its profile) or to a player of the room (64, its nickname)
; is typed in "Gamespy_Send_Message_Dlg", whose Send button sends it.
CB_ADD_TO_FRIEND_LIST { AddFriendToList } setgamecallback
CB_REMOVE_FROM_FRIEND_LIST { RemoveFriendFromList } setgamecallback
CB_REC_BUDDY_REQ {
  dup "Gamespy_Friend_Request_Yes" exch /AuthorizeAddToOtherFriendList load
  "Gamespy_Friend_Request_Dlg" /Dlg_Close load 4 array astore cvx 7 Dlg_SetItemEventHandler
  "Gamespy_Friend_Request_No" exch /DeclineAddToOtherFriendList load
  "Gamespy_Friend_Request_Dlg" /Dlg_Close load 4 array astore cvx 7 Dlg_SetItemEventHandler
  "Gamespy_Friend_Request_Dlg" Dlg_Open
} setgamecallback
CB_OPEN_SEND_MESSAGE_TO_BUDDY {
  "Gamespy_Send_Message_Edit" "" Dlg_SetDlgItemText
  "Gamespy_Send_Message_Send" exch "Gamespy_Send_Message_Edit" /Dlg_GetDlgItemText load 3 -1 roll
  /SendMessageToBuddy load "Gamespy_Send_Message_Dlg" /Dlg_Close load 6 array astore cvx 7 Dlg_SetItemEventHandler
  "Gamespy_Send_Message_Dlg" Dlg_Open
} setgamecallback
CB_OPEN_SEND_MESSAGE {
  "Gamespy_Send_Message_Edit" "" Dlg_SetDlgItemText
  "Gamespy_Send_Message_Send" exch "Gamespy_Send_Message_Edit" /Dlg_GetDlgItemText load 3 -1 roll
  /SendMessageToPlayer load "Gamespy_Send_Message_Dlg" /Dlg_Close load 6 array astore cvx 7 Dlg_SetItemEventHandler
  "Gamespy_Send_Message_Dlg" Dlg_Open
} setgamecallback
; Esc opens the disk panel on the kingdom map and pauses the game for the menu;
; bound to the typed character, so that a text being typed into keeps it.
27 3 3 { RLIEscButtonPressed 1 } Dlg_AddHotkey pop
; Saving over a game of the same name from the file dialog: the question, with
; the path kept for its Yes (game event 54: the question's text, the path).
CB_OVERWRITE_SAVEGAME { "FileDlg_Overwrite_Path" exch Dlg_SetDlgItemText
  "FileDlg_Overwrite_Text" exch Dlg_SetDlgItemText "FileDlg_Overwrite_dlg" Dlg_Open } setgamecallback
