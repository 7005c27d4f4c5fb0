// The information rows of the kingdom-map screen: row r (0..11) is the dialog
// item "rli_info_<r + 1>", drawn by one row object whose class says what it
// shows for the resource-level interface's selection. Some rows use companion
// items of the same number ("rli_info_<n>_slider", "_health", "_amount"); the
// company data and garrison rows also use the item of row r + 3.
//
// Row objects are program-wide, hold no state and read everything from the
// selection and the game objects at each call. A missing vassal, army, knight,
// parcel or item leaves the row hidden.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3d/D3DXMath.h"

class cCamera;
class cClientAnimatedModel;
class cServerResourceArmy;
class cVassal;

class cResourceInterfaceInfo
{
public:
    virtual ~cResourceInterfaceInfo() = default;
    // The base leaves the row as it is.
    virtual void Show(int32_t /*row*/) const {}
};

#define RESOURCE_INTERFACE_INFO(Name)                               \
    class cResourceInterface##Name : public cResourceInterfaceInfo \
    {                                                               \
    public:                                                         \
        void Show(int32_t row) const override;                      \
    }
RESOURCE_INTERFACE_INFO(NoInfo);
RESOURCE_INTERFACE_INFO(NameInfo);
RESOURCE_INTERFACE_INFO(EmptyParcelNameInfo);
RESOURCE_INTERFACE_INFO(PowerLevelInfo);
RESOURCE_INTERFACE_INFO(ArmyLocationInfo);
RESOURCE_INTERFACE_INFO(SupplyInfo);
RESOURCE_INTERFACE_INFO(SpecialAbilityInfo);
RESOURCE_INTERFACE_INFO(PortraitInfo);
RESOURCE_INTERFACE_INFO(EmptyParcelPortraitInfo);
RESOURCE_INTERFACE_INFO(ShieldInfo);
RESOURCE_INTERFACE_INFO(EmptyParcelShieldInfo);
RESOURCE_INTERFACE_INFO(CompanyDataInfo);
RESOURCE_INTERFACE_INFO(OrderInfo);
RESOURCE_INTERFACE_INFO(TypeAndPowerLevelInfo);
RESOURCE_INTERFACE_INFO(StartingLocationInfo);
RESOURCE_INTERFACE_INFO(StartingCostInfo);
RESOURCE_INTERFACE_INFO(UnderSiegeInfo);
RESOURCE_INTERFACE_INFO(RetainerInfo);
RESOURCE_INTERFACE_INFO(GarrisonInfo);
RESOURCE_INTERFACE_INFO(CastleUpgradeInfo);
RESOURCE_INTERFACE_INFO(PortInfo);
RESOURCE_INTERFACE_INFO(ProductionInfo);
#undef RESOURCE_INTERFACE_INFO

// The row object of row 0..11 for the selection kind 0..7; the no-information
// row for another kind (no selection) or row.
const cResourceInterfaceInfo& GetInfoRowObject(int32_t kind, int32_t row);
// The portrait row (4) and the banner row (5) as the interface draws them:
// the empty-parcel variants for kind 6.
const cResourceInterfaceInfo& GetPortraitRowObject(int32_t kind);
const cResourceInterfaceInfo& GetShieldRowObject(int32_t kind);

// The first ability of the vassal whose scope fits the selection kind: 1 or 2
// for kinds 0 and 4, 2 for kind 7, 3 or 4 for the parcel kinds (only while he
// holds a parcel).
bool HasQualifyingAbility(const cVassal& vassal, int32_t kind);
// The multipanel picture of an army's state.
const char16_t* GetArmyStatusBitmapName(const cServerResourceArmy& army);

// One of the ten portrait models of the strip: a model, the camera that looks
// at it and its placement.
class cResourceInterfaceModel
{
public:
    static constexpr float kDefaultTarget[3] = {1.0f, 4.0f, 0.0f};
    static constexpr float kDefaultEye[3] = {15.0f, 13.0f, -5.0f};
    cResourceInterfaceModel();
    virtual ~cResourceInterfaceModel();

    std::unique_ptr<cClientAnimatedModel> m_pModel;
    std::unique_ptr<cCamera> m_pCamera;
    D3DXMATRIX m_mTransform;
};
