// The client game: the one object through which the simulation creates the
// graphics of its battle objects (soldiers, siege weapons, castle components,
// map sprites and buildings). There is one for the whole run; nothing deletes
// it. The creation operations come with the battle graphics.
#pragma once

class cClientGame
{
public:
    virtual ~cClientGame() = default;
};

// The client game with full battle graphics, the one the start-up creates.
class cClientFullGame : public cClientGame
{
};

// The client game of the run; null until the start-up creates it.
extern cClientGame* g_pClientGame;
// Creates the full client game once and keeps it in g_pClientGame.
cClientGame* CreateClientGame();
