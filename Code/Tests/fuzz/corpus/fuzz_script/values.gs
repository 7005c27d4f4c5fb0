/d 4 dict def d begin /x 1 def /s (abc) def end
[ 1 2.5 (t) /n { 3 4 add } ] dup length exch
10 string dup (hello) strcpy (, world) strcat
7 3 idiv 7 3 mod 2 10 bitshift 3.0 sqrt cvi
{ 1 2 } exec d /x get d /y known "a.b" "." strchr
