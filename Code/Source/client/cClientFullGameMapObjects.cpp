// What the client game shows for the objects a combat map places: a sprite
// for a scenery type, a building model for a building type, each in the map's
// terrain patches and list (the map deletes them with itself).
#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectList.h"
#include "maps/cBaseMap.h"
#include "maps/cMapObjectDatabase.h"
#include "render/cModelInstance.h"

namespace
{
constexpr float kTurnRadians = 6.2831853f;

class cClientMapObjectPresenter final : public IMapObjectClient
{
public:
    void CreateSprite(const char* typeName, const float position[3], cFixed rotation, const float scale[3],
                      cBaseMap* map, uint8_t option) override
    {
        const cMapObjectType* type = typeName ? GetMapObjectDatabase().FindObjectTypeByName(typeName) : nullptr;
        if (g_pClientGame && type && !type->modelFile.empty())
            g_pClientGame->CreateMapSprite(type->modelFile.c_str(), position, rotation, scale[0], map, typeName,
                                           option, true);
    }

    void CreateBuilding(const cMapObjectType& type, const float position[3], cFixed rotation, const float[2],
                        cBaseMap* map) override
    {
        if (!g_pClientGame || !map)
            return;
        cClientGameObject* object = g_pClientGame->CreateMapBuilding(map, nullptr, 1.0f, type.name.c_str());
        cModelInstance* instance = object && object->m_pGraphic ? object->m_pGraphic->GetModelInstance() : nullptr;
        if (!instance)
        {
            delete object;
            return;
        }
        instance->SetPosition(position[0], position[1], map->GetElevationAtPoint(position[0], position[1]));
        instance->SetFacing(rotation.ToFloat() * -kTurnRadians);
        map->AddObjectToPatches(object, position[0], position[1]);
        if (cClientObjectList* list = map->GetClientObjectList(0))
            list->Add(object);
    }
};
}  // namespace

void InstallMapObjectPresenter()
{
    static cClientMapObjectPresenter s_Presenter;
    SetMapObjectClient(&s_Presenter);
}
