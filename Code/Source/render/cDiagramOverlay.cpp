#include "render/cDiagramOverlay.h"

void ReleaseDiagramOverlayBuffers()
{
    // No overlays exist yet.
}
