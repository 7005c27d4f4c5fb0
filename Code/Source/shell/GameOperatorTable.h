// The game's table of script functions: the tables of every subsystem joined
// into one null-terminated table, and the game's constant table.
#pragma once

#include <memory>

#include "core/GSObject.h"

class GSInterpreter;

const GSOperatorEntry* GetGameOperatorTable();
const GSConstantEntry* GetGameConstantTable();

// A fresh interpreter as the game's start-up builds it: the built-in, game
// and dialog tables bound, no hooks installed.
std::unique_ptr<GSInterpreter> CreateGameInterpreter();

// The tables the start-up builds (the sine, cosine and arctangent tables of
// cFixed) and the ones the exit frees (the declaration parser's).
void BuildStartupTables();
void FreeExitTables();
