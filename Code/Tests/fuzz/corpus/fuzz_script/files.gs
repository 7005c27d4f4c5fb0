/names [ 8 string 8 string 8 string ] def
"*.gs" names dir
"sub\\*" names dir
"" "*.gs" { print } enumfiles
"sub" "*" { dup isdirectory exch fileexists } enumfiles
"sub" isdirectory "a.gs" fileexists "nosuch" fileexists
