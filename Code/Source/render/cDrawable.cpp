#include "render/cDrawable.h"

void ResetDebugLineBatch()
{
    // The debug line batch does not exist yet.
}
