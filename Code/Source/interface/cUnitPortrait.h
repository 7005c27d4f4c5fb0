// The unit portrait of the battle screen: a picture of the single selected
// company's unit type in the house colour of the user, drawn into the item
// "Bli_unitmodel" by its draw handler (draw_BLI_unit_portait).
//
// The picture is "Graphics\Interface\Battle Level\Unit portraits\<type name>
// _portrait.gr2" for a troop type and "...\Engineers.gr2" for a siege engine;
// its colour is the texture's, plus the house colour where its alpha is set.
#pragma once

#include <cstdint>
#include <string>

class cBillboardSprite;
class cMaterial;
class cUnitType;

// Set by the strip rebuild while exactly one company is selected.
extern uint8_t gBLIShowUnitPortrait;
// The unit type whose picture gBLIPortraitMaterial holds.
extern const cUnitType* gBLIPortraitUnitType;
// Made on first use with the size of "Bli_unitmodel"; lives to the end.
extern cBillboardSprite* gBLIPortraitSprite;
// The tinted material of the picture (one reference held).
extern cMaterial* gBLIPortraitMaterial;

// The picture file of the unit type's portrait.
std::u16string UnitPortraitFile(const cUnitType& type);

// Drops the sprite and the material (at the end of the program, and between
// tests).
void ReleaseUnitPortrait();

class GSInterpreter;
// The draw handler of "Bli_unitmodel": the interface's DrawUnitPortrait.
int32_t SF_draw_BLI_unit_portait(GSInterpreter* pInterp);
