// Prints the building type lines of the cultivation script: one
// BuildingSetSpriteTypeID line per building type 0..83, naming the map-object
// type each is placed as by its name hash (0 for the types without a model).
//
//   mkcultivation > lines.gs
#include <cstdio>
#include <string>

#include "maps/cMapObjectDatabase.h"

namespace
{
// Joins without a separator, so a stem must carry its own underscore: "Church_" and 3 give
// "Church_3".
std::string Numbered(const char* stem, int i) { return std::string(stem) + std::to_string(i); }
}  // namespace

int main()
{
    std::string lines;
    // Appends one script line to the shared buffer, operands before the operator; for
    // eBuilding_Church_3 that is the type, the hash of "Church_3", false, the operator, then ";
    // Church_3" so a reader can tell what the hash stands for.
    const auto line = [&](const std::string& type, const std::string& object) {
        // An empty object name means no model: the hash function is skipped and 0 is written. The
        // hash is held as an int, so it can print as a negative number.
        const int hash = object.empty() ? 0 : HashMapObjectName(object.c_str());
        lines += type + " " + std::to_string(hash) + " false BuildingSetSpriteTypeID";
        lines += object.empty() ? "\n" : " ; " + object + "\n";
    };
    for (int i = 1; i <= 5; ++i)
        line(Numbered("eBuilding_Farmstead_", i), "Farmstead");
    for (int i = 1; i <= 5; ++i)
        line(Numbered("eBuilding_ManorHouse_", i), "House");
    for (int i = 1; i <= 5; ++i)
        line(Numbered("eBuilding_Town_Hall_", i), Numbered("Town_Hall_", i));
    for (int i = 1; i <= 5; ++i)
        line(Numbered("eBuilding_City_Hall_", i), Numbered("City_Hall_", i));
    for (int i = 1; i <= 5; ++i)
        line(Numbered("eBuilding_Church_", i), Numbered("Church_", i));
    for (int i = 1; i <= 5; ++i)
        line(Numbered("eBuilding_Cathedral_", i), Numbered("Cathedral_", i));
    for (int i = 1; i <= 5; ++i)
        line(Numbered("eBuilding_Fief_Stronghold_", i), "Castle_Keep");
    // A castle's keep stands on its site as the map placed it.
    for (int i = 1; i <= 5; ++i)
        line(Numbered("eBuilding_Fief_Castle1_", i), "Castle_Keep");
    for (int i = 1; i <= 5; ++i)
        line(Numbered("eBuilding_Fief_Castle2_", i), "Castle_Keep");
    // The nine groups of five above cover types 0 to 44; these ten are written as bare numbers
    // because no name is given for them.
    for (int t = 45; t <= 54; ++t)
        line(std::to_string(t), "");
    for (int i = 1; i <= 4; ++i)
        line(Numbered("eBuilding_Farmhouse", i), Numbered("Farmhouse", i));
    // Each entry serves as both the type's suffix and the object's name, so the two must stay
    // spelled alike. The 23 entries bring the count from 59 to 82, leaving two for the parcels
    // below.
    const char* const kFields[] = {"VillageHouse", "Silo",      "Barn1",     "Barn2",        "WindMill",
                                   "WaterMill",    "LumberMill", "Quarry",   "Vineyard",     "BoardPen",
                                   "CowPen",       "DeerGroup", "SheepGroup", "Monastery",   "Graveyard",
                                   "Inn",          "Hospital",  "OpenAirMarket", "Tavern",    "Blacksmith",
                                   "Residence1",   "Residence2", "Port"};
    for (const char* name : kFields)
        line(std::string("eBuilding_") + name, name);
    line("eBuilding_UnassignedParcel_1", "House");
    line("eBuilding_UnassignedParcel_2", "Farmhouse1");
    std::fputs(lines.c_str(), stdout);
    return 0;
}
