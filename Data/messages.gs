; The interface's messages over the game view: each news line stays eight
; seconds before it scrolls away, at most five are shown at once, and the ten
; latest lines with a place on the map are kept for the cycle key (Space).
8 UIMessagesSetTimeOnScreen
5 UIMessagesSetMaxNumberOnScreen
10 UIMessagesSetNumberToCycleThrough
