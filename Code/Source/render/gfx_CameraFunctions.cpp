// Script functions that place the camera and set the limits and switches of
// the scene's camera control. The functions that go on after a bad operand
// take it as 0.
#include "render/gfx_ScriptFunctions.h"

#include <cmath>

#include "core/GSInterpreter.h"
#include "render/ter_BaseScene.h"

namespace {

// May be null. The functions below pop their operands before they look at it, so the operands
// leave the stack even when there is no scene to change.
BaseScene* CameraScene() { return GetCurrentBaseScene(); }

// Pops z, y, x (each reported when bad, then 0).
void PopPoint(GSInterpreter* p, float& x, float& y, float& z)
{
    // The last operand written lies on top of the stack, so a script's x y z is read back as z, y,
    // x.
    p->PopReal(z);
    p->PopReal(y);
    p->PopReal(x);
}

int32_t SF_setcamerapos(GSInterpreter* p)
{
    float x, y, z;
    PopPoint(p, x, y, z);
    if (BaseScene* s = CameraScene()) {
        s->GetCamera()->SetPosition(x, y, z);
        s->InvalidateView();
    }
    return 0;
}

int32_t SF_setscenecenter(GSInterpreter* p)
{
    float x, y, z;
    PopPoint(p, x, y, z);
    if (BaseScene* s = CameraScene()) {
        s->GetCamera()->SetTarget(x, y, z);
        s->InvalidateView();
    }
    return 0;
}

int32_t SF_setcamerarotrate(GSInterpreter* p)
{
    float rate;
    // A bad operand keeps the old rate here, because the assignment depends on the pop; the point,
    // clip, perspective and range functions go on with 0 instead.
    if (p->PopReal(rate) && CameraScene())
        CameraScene()->m_fRotationRate = rate;
    return 0;
}

int32_t SF_setcameramove(GSInterpreter* p)
{
    float speed;
    if (p->PopReal(speed) && CameraScene())
        CameraScene()->m_fMoveSpeed = speed;
    return 0;
}

int32_t SF_setcameraclip(GSInterpreter* p)
{
    float nearPlane, farPlane;
    p->PopReal(farPlane);
    p->PopReal(nearPlane);
    if (BaseScene* s = CameraScene()) {
        // Both limits are stored before SetupProjection is called, so one call covers the pair.
        s->m_fNearPlaneMin = nearPlane;
        s->m_fFarPlaneMax = farPlane;
        s->SetupProjection();
    }
    return 0;
}

int32_t SF_setcameraperspective(GSInterpreter* p)
{
    float angle;
    p->PopReal(angle);
    if (BaseScene* s = CameraScene()) {
        // The sign selects the projection and the size gives the angle in degrees: 60 requests
        // perspective with 60 * pi / 180 = about 1.047 radians, while -60 stores the same angle
        // with the request off. Zero counts as perspective.
        s->m_bPerspectiveRequested = angle >= 0.0f;
        s->m_fFieldOfView = std::fabs(angle) * 3.1415927f * 0.0055555557f;
        s->SetupProjection();
    }
    return 0;
}

int32_t SF_setcamerazooming(GSInterpreter* p)
{
    int32_t on, direction;
    // The switch lies above the direction, so a script writes direction first. When the switch is
    // bad, the direction is not popped at all.
    if (!p->PopInteger(on) || !p->PopInteger(direction))
        return 0;
    // Direction 0 is zooming out and any other number is zooming in. Only the chosen flag changes;
    // the opposite one keeps its state.
    if (BaseScene* s = CameraScene())
        (direction == 0 ? s->m_bZoomOut : s->m_bZoomIn) = on != 0;
    return 0;
}

// The flag of a direction 0 up, 1 right, 2 down, 3 left, or null.
template <bool Turn>
bool* DirectionFlag(BaseScene* s, int32_t direction)
{
    switch (direction) {
    case 0: return Turn ? &s->m_bTurnUp : &s->m_bScrollUp;
    case 1: return Turn ? &s->m_bTurnRight : &s->m_bScrollRight;
    case 2: return Turn ? &s->m_bTurnDown : &s->m_bScrollDown;
    case 3: return Turn ? &s->m_bTurnLeft : &s->m_bScrollLeft;
    default: return nullptr;
    }
}

// Serves setcamerascrolling with Turn false and setcameraturning with Turn true, so both share the
// same direction numbers and error text.
template <bool Turn>
int32_t SetDirection(GSInterpreter* p)
{
    int32_t on, direction;
    if (!p->PopInteger(on) || !p->PopInteger(direction))
        return 0;
    BaseScene* s = CameraScene();
    if (!s)
        return 0;
    // The null for an unknown direction is the range check. It comes after the scene test, so the
    // error is reported only while a scene exists.
    if (bool* flag = DirectionFlag<Turn>(s, direction))
        *flag = on != 0;
    else
        p->ReportError(u"invalid direction: 0=up, 1=right, 2=ddown, 3=left");
    return 0;
}

// Pops min and max into two members of the scene.
template <float BaseScene::*Min, float BaseScene::*Max>
int32_t SetRange(GSInterpreter* p)
{
    float minimum, maximum;
    // The maximum lies on top, so scripts write the minimum first.
    p->PopReal(maximum);
    p->PopReal(minimum);
    if (BaseScene* s = CameraScene()) {
        s->*Min = minimum;
        s->*Max = maximum;
    }
    return 0;
}

} // namespace

const GSOperatorEntry g_CameraFunctions[] = {
    {"setcamerapos", SF_setcamerapos},
    {"setscenecenter", SF_setscenecenter},
    {"setcamerarotrate", SF_setcamerarotrate},
    {"setcameramove", SF_setcameramove},
    {"setcameraclip", SF_setcameraclip},
    {"setcameraperspective", SF_setcameraperspective},
    {"setcamerazooming", SF_setcamerazooming},
    {"setcamerascrolling", SetDirection<false>},
    {"setcameraturning", SetDirection<true>},
    {"setcameradistance", SetRange<&BaseScene::m_fCameraDistanceMin, &BaseScene::m_fCameraDistanceMax>},
    {"setcameraviewangle", SetRange<&BaseScene::m_fViewAngleMin, &BaseScene::m_fViewAngleMax>},
    {nullptr, nullptr},
};
