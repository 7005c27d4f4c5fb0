; The first game script: run once when the game starts.
"start.gs: the game script language is running" print
