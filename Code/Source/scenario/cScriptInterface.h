// The game's interface to the scenario scripts. Only the facing query of the
// mouse cursor is here so far.
#pragma once

class cScriptInterface
{
public:
    // The scenario script blocks facing orders (the right-button drag).
    bool IsFacingDisabled() const { return m_bFacingDisabled; }

    bool m_bFacingDisabled = false;
};

cScriptInterface& GetScriptInterface();
