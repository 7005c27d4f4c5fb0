// What stands on a kingdom map when it is made from its bitmaps: trees and
// scrub on its wood tiles (the decoration tables choose their types and places
// inside the tile), a mountain on its rock, and a parcel building on a site of
// every parcel: a castle keep with a church and houses around it on the site
// of parcels at least 20 tiles from the castles before them, a farmstead,
// house or church on the other parcels' sites. The site's corner is the
// parcel's seed tile; its castle site is a square of the parcel's own land
// beside the site, two tiles off it (none where the parcel has no room), so
// that the fields of the village at the seed and the castle site do not
// overlap. Everything becomes a tree or building object of the resource
// level, which the map file carries in its "ResourceObjects" chunk. The C
// runtime's generator, seeded here, makes the same map on every machine.
//
// The map editor's sprite brushes (cKingdomMap::PlaceSpriteLayout and
// PlaceSpriteScatter) place trees and scrub on one tile the same way.
#pragma once

#include <cstdint>

class cBaseMap;
class cKingdomMap;
class cMapObjectDatabase;
class cServerResourceLevel;

struct cKingdomMapObjectCounts
{
    int32_t trees = 0;
    int32_t scrub = 0;
    int32_t buildings = 0;
    int32_t mountains = 0;
};

// The trees of one tile: cTreeSpriteTypes::SetupTile (tile flag, column)
// prepares its slots; each tree stands at the tile centre moved by its offset
// (in tiles), at the ground height there. Returns the trees placed.
int32_t PlaceTreeLayout(cBaseMap& map, cServerResourceLevel& level, const cMapObjectDatabase& db, int32_t x,
                        int32_t y, int32_t column, uint32_t tileFlag);
// count scrub of the kingdom row on one tile (unset table entries place nothing).
int32_t PlaceScrubScatter(cBaseMap& map, cServerResourceLevel& level, const cMapObjectDatabase& db, int32_t x,
                          int32_t y, int32_t count);

// Decorates a freshly imported kingdom map (see above). woodLayer and rockLayer
// are the tile-set layers of the wood and rock tiles.
cKingdomMapObjectCounts PlaceKingdomMapObjects(cKingdomMap& map, cServerResourceLevel& level,
                                               const cMapObjectDatabase& db, int32_t woodLayer, int32_t rockLayer,
                                               unsigned seed);
