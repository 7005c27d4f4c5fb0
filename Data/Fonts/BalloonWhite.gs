; The white text of the chat lines over the map and of the chat log: drawn and
; measured with the installed bold sans-serif face that matches it.
/version 1 def
/widtharray [ ] def
/gridsize { 7 15 } def
/originoffset { 0 0 } def
/columns 16 def
/UseFontInfo true def
/FirstCharacter 32 def
/LastCharacter 256 def
/FontColor -1 def
/CharSet 0 def
/ClipPrecision 0 def
/Escapement 0 def
/Height -13 def
/Italic 0 def
/Orientation 0 def
/OutPrecision 0 def
/PitchAndFamily 0 def
/Quality 0 def
/Strikeout 0 def
/Underline 0 def
/Weight 700 def
/Width 0 def
/FaceName "Arial" def
