#include "client/cClientGame.h"

#include "maps/cBorderSystem.h"
#include "maps/cMapObjectDatabase.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"
#include "resource/cServerResourceLevel.h"

cClientGame* g_pClientGame = nullptr;

cClientGame* CreateClientGame()
{
    // It lives until the program ends.
    static cClientFullGame s_ClientGame;
    g_pClientGame = &s_ClientGame;
    return g_pClientGame;
}

cClientGame::cClientGame() = default;
cClientGame::~cClientGame() = default;

cModelInstance* cClientGame::Create(int32_t kind, int32_t serverObjectId, int32_t typeId, const float position[3])
{
    const cMapObjectType* type = GetMapObjectDatabase().FindObjectType(typeId);
    if (!type || type->modelFile.empty() || !g_pGrannySystem)
        return nullptr;
    cModel* model = g_pGrannySystem->LoadModel(type->modelFile.c_str());
    if (!model || model == g_pGrannySystem->GetDummyModel())
        return nullptr;
    std::unique_ptr<cModelInstance> instance(g_pGrannySystem->CreateModelInstance(model));
    if (!instance)
        return nullptr;
    instance->SetPosition(position[0], position[1], position[2]);
    if (kind != KIND_BORDER_PIECE)
        instance->SetScale(m_fKingdomModelScale, m_fKingdomModelScale, m_fKingdomModelScale);
    m_Objects.push_back({kind, serverObjectId, std::move(instance)});
    return m_Objects.back().instance.get();
}

cModelInstance* cClientGame::CreateResourceObject(int32_t kind, int32_t serverObjectId, int32_t typeId,
                                                  const float position[3])
{
    return Create(kind, serverObjectId, typeId, position);
}

cModelInstance* cClientGame::CreateBorderPiece(int32_t typeId, const float position[3])
{
    return Create(KIND_BORDER_PIECE, -1, typeId, position);
}

int32_t cClientGame::CreateResourceObjects(const cServerResourceLevel& level)
{
    int32_t created = 0;
    for (const auto& object : level.GetObjects()) {
        const cServerResourceObjectData& data = object->GetData();
        created += CreateResourceObject(object->GetType(), data.GetID(), data.GetTypeID(), data.GetPosition())
                       ? 1
                       : 0;
    }
    return created;
}

int32_t cClientGame::CreateBorderPieces(const cBorderSystem& borders)
{
    int32_t created = 0;
    for (const auto& post : borders.GetPosts())
        if (post->m_iModel >= 0 && post->m_iModel < kBorderPostTypes)
            created += CreateBorderPiece(cBorderSystem::s_BorderPostTypes[post->m_iModel], post->m_Position) ? 1 : 0;
    return created;
}

bool cClientGame::RemoveClientObject(int32_t serverObjectId)
{
    for (auto it = m_Objects.begin(); it != m_Objects.end(); ++it)
        if (it->serverObjectId == serverObjectId && serverObjectId >= 0) {
            m_Objects.erase(it);
            return true;
        }
    return false;
}

int32_t cClientGame::RefreshBorderPieces(const cBorderSystem& borders)
{
    RemoveKind(KIND_BORDER_PIECE);
    return CreateBorderPieces(borders);
}

void cClientGame::RemoveKind(int32_t kind)
{
    std::erase_if(m_Objects, [kind](const sObject& o) { return o.kind == kind; });
}

void cClientGame::RemoveAll() { m_Objects.clear(); }

void cClientGame::QueueObjects(cGrannySystem& granny, int32_t list) const
{
    for (const sObject& o : m_Objects)
        granny.QueueStaticForRender(o.instance.get(), list);
}
