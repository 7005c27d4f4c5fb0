// Controls of the d3d layer that Direct3D does not have: the back-end choice,
// the null back end's adapter and its record of calls, and the lost-device
// switch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/d3d/D3DDevice.h"

namespace platform::d3d {

enum class Backend {
    Default,  // GAME_D3D=null|gl when set; else null in headless mode, gl otherwise
    Null,     // records every call; resources live in memory
    Gl,       // OpenGL in the window's SDL window
};
// The back end of the next Direct3DCreate8.
void SelectBackend(Backend backend);
Backend ResolvedBackend();

// The adapter the null back end reports. Tests may change it before
// Direct3DCreate8 (an 8-bit desktop, other mode lists, other caps).
struct NullAdapter {
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes;  // as EnumAdapterModes lists them
    D3DCAPS8 caps{};
    DWORD vendorId = 0;
    UINT textureMemory = 64u << 20;
    std::vector<D3DFORMAT> textureFormats;  // formats CheckDeviceFormat accepts for textures
};
NullAdapter& NullAdapterConfig();
// Puts the default adapter back.
void ResetNullAdapter();

// Simulated device loss for every device: Lost makes TestCooperativeLevel,
// Present and Reset fail with D3DERR_DEVICELOST; NotReset makes
// TestCooperativeLevel and Present report D3DERR_DEVICENOTRESET until a
// Reset succeeds, which clears the switch. (Reset also fails with
// D3DERR_INVALIDCALL while D3DPOOL_DEFAULT resources are alive.)
enum class DeviceLoss { None, Lost, NotReset };
void SimulateDeviceLoss(DeviceLoss loss);
DeviceLoss SimulatedDeviceLoss();

// One draw of the null back end, with a copy of the vertices (and indices)
// it used.
struct NullDraw {
    D3DPRIMITIVETYPE type{};
    UINT primitiveCount = 0;
    DWORD fvf = 0;
    UINT stride = 0;
    bool indexed = false;
    bool userPointer = false;  // DrawPrimitiveUP / DrawIndexedPrimitiveUP
    std::vector<uint8_t> vertices;  // the vertices the draw reads, from its first one
    std::vector<uint32_t> indices;  // relative to the first copied vertex
    const void* textures[D3D_MAX_TEXTURE_STAGES]{};  // IDirect3DBaseTexture8* of each stage
};

// The record of a null device. Every device call (and every lock and unlock
// of its resources) appends one line "Name(arg,...)": integers in decimal,
// colours and flags as 0x%08x, floats as %g, resources as #serial or null,
// records by their first fields. State is read back with the device's own
// Get* calls; locks return the resources' memory.
struct NullRecord {
    std::vector<std::string> calls;
    std::vector<NullDraw> draws;
    UINT presents = 0;

    // Lines that start with name followed by '('.
    size_t Count(std::string_view name) const;
    bool Contains(std::string_view line) const;
    void Clear();
};
// How often the caller is to show frames because the device's Present cannot
// wait for the display itself: the display's refresh period in microseconds
// (60 Hz when the display names none) when Present is to wait for the display
// but its swap does not (a virtual display, a driver without swap control);
// 0 when Present waits itself, when the presentation interval asks for frames
// at once, and for the null back end.
uint32_t PresentPacingMicros(IDirect3DDevice8* device);

// Frame reuse for a device that shows a picture only while it changes (the
// game's device): once two presented frames in a row were the same (the same
// clears and draws from the same state with the same vertices and resource
// contents), the following frames are only compared, not drawn; a frame that
// matches leaves the screen as it is (shown again only when the window needs
// it). A frame that turns out to differ was not drawn: its Present shows
// nothing, FrameNotShown answers true once, and the caller draws it again.
// Off by default (and for every device that is not the game's).
void SetFrameReuse(IDirect3DDevice8* device, bool on);
bool FrameNotShown(IDirect3DDevice8* device);

// The record of a null device, null for a device of another back end.
NullRecord* GetNullRecord(IDirect3DDevice8* device);
// The serial number the record uses for a resource.
uint32_t ResourceSerial(IUnknown* resource);

}  // namespace platform::d3d
