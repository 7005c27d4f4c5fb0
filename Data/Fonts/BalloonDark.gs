; The text of the help balloons and of the dark rows of the goal lists: drawn
; and measured with the installed sans-serif face.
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
/Height -12 def
/Italic 0 def
/Orientation 0 def
/OutPrecision 0 def
/PitchAndFamily 0 def
/Quality 0 def
/Strikeout 0 def
/Underline 0 def
/Weight 400 def
/Width 0 def
/FaceName "Arial" def
