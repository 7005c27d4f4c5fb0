// Particle drawing. Only what the lost-device recovery calls is here so far.
#pragma once

// Before a device reset: releases the particle quad buffers; the next lock
// creates them again.
void ReleaseParticleQuadBuffers();
