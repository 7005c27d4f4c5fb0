// The material manager: the shared materials of the renderer. The graphics
// object creates it at start-up; the materials themselves come with it later.
#pragma once

class cMaterialManager
{
};
