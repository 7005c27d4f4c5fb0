// The political interface's word on a refused agreement.
#pragma once

#include <cstdint>

// Codes 0..2 show nothing; any other code of the agreement system posts its
// text to the on-screen message log.
void ShowAgreementRefusalMessage(int32_t code);
