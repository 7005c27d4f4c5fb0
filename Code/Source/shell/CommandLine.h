// The command line of the game program: "/inawindow", "/hostgame",
// "/profile_pw", "/server_pw", "/gpnickname", "/nickname", "/email",
// "/profile_id", "/group" and "/joingame", searched case-sensitively anywhere
// in the line. A value follows its option after one separator character: a
// value beginning with a double quote runs up to and including the closing
// quote, any other up to the next space; both end at the end of the line.
// Text values lose their first and last characters (they are given in
// quotes); numbers are read as decimal numbers (given without quotes).
//
// The values go to the online front end's launch fields; the passwords are
// kept there and never logged or shown. Once read, the values of
// "/profile_pw" and "/server_pw" are overwritten in the line and in the
// program's arguments (what the process list shows of the program).
#pragma once

#include <optional>
#include <string>

// The extracted value of the option, or nothing when the option is absent.
std::optional<std::u16string> GetCommandLineValue(const std::u16string& line, const char16_t* pOption);

// The command line the program was given, as one text without the program's
// name: the arguments joined by blanks, an argument holding a blank (or an
// empty one) in double quotes, as the shell took them off; an argument that
// already begins and ends with a double quote keeps its own.
std::string JoinCommandLine(int argc, char** argv);

// What a password's characters become.
inline constexpr char kErasedCharacter = '*';

// Overwrites each value of "/profile_pw" and "/server_pw" (as far as
// `GetCommandLineValue` would take it, quotes included) with
// kErasedCharacter: in the line, and in the arguments where the characters of
// their joined line came from. Everything else stays as it was.
void EraseCommandLinePasswords(int argc, char** argv, std::string& line);

// The arguments and the line joined from them that `ParseCommandLine` erases
// the passwords from once it has read them (main() hands them over).
void KeepCommandLineMemory(int argc, char** argv, std::string* pLine);

// Reads the options of the 8-bit command line (widened, at most 260
// characters) into the launch fields and the windowed setting. Always true.
bool ParseCommandLine(const char* pCommandLine);
