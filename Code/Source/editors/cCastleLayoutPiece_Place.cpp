// Placing a castle layout piece again after the castle editor changed it.
#include "editors/cCastleLayoutList.h"

void cCastleLayoutPiece::Place(cCastleLayout& layout) const { layout.StorePiece(*this); }
