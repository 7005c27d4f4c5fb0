// The client side of a game object (an army, a parcel) on the kingdom map.
// Only the mouse-help text of the cursor is here so far.
#pragma once

#include <cstdint>
#include <string>

class cClientGameObject
{
public:
    virtual ~cClientGameObject() = default;
    // The object's mouse-help text; false when it has none (all so far).
    virtual bool GetMouseHelpText(std::u16string& /*text*/) const { return false; }
    // A building's graphic shows its parcel's owner, whether the parcel is an
    // estate and whether it stands vacant (nothing shows it yet).
    virtual void UpdateGraphic(int32_t /*owner*/, bool /*estate*/, bool /*vacant*/) {}
};
