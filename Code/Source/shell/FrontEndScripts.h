// The start-up step of the front-end screens: loads what they list.
#pragma once

// The noble profiles (keeping the selected row the player options read) and
// the scenarios of the installation.
void LoadFrontEndAtStartup();
