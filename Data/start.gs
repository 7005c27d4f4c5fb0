; The first game script, run once when the game starts.
"start.gs: the game script language is running" print
1 0 0  0 1 0  vec_cross pop pop pop
"tilesets.gs" run
