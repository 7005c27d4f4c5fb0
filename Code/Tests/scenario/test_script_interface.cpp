// The script interface's binary order and the operations' least answers.
#include "scenario/ScriptFixture.h"

#include <cstring>

using namespace scripttest;

namespace
{
// The position of a virtual operation in the class's table of virtual
// functions: the pointer to a virtual member holds 1 + its byte offset there.
template <class M>
int32_t SlotOf(M pOperation)
{
    struct
    {
        uintptr_t uPtr;
        ptrdiff_t iAdjust;
    } raw;
    static_assert(sizeof(pOperation) == sizeof(raw));
    std::memcpy(&raw, &pOperation, sizeof raw);
    return (raw.uPtr & 1) ? int32_t((raw.uPtr - 1) / sizeof(void*)) : -1;
}
}  // namespace

TEST(ScriptInterfaceOrder, OperationsSitAtTheirNumbers)
{
    const struct
    {
        int32_t iSlot;
        int32_t iExpected;
    } cases[] = {
        {SlotOf(&cScriptInterface::Save), 0},
        {SlotOf(&cScriptInterface::IsScriptGoalFailed), 5},
        {SlotOf(&cScriptInterface::IsTroopMovementDisabled), 9},
        {SlotOf(&cScriptInterface::SetRightDragFlag), 23},
        {SlotOf(&cScriptInterface::OnMapClick), 32},
        {SlotOf(&cScriptInterface::Reset), 33},
        {SlotOf(&cScriptInterface::SaveInt), 53},
        {SlotOf(&cScriptInterface::Nop), 57},
        {SlotOf(&cScriptInterface::GetParcelVassalID), 58},
        {SlotOf(&cScriptInterface::Wait), 94},
        {SlotOf(&cScriptInterface::CenterCameraOnCombat), 110},
        {SlotOf(&cScriptInterface::IsWithinRadius), 157},
        {SlotOf(&cScriptInterface::ClearTileMarkers), kScriptInterfaceOperationCount - 1},
        {SlotOf(&cScriptInterface::RegisterScriptBuilder), kScriptInterfaceOperationCount},
        // The implementation adds its own after the contract's.
        {SlotOf(&cScriptImplementation::IsSimulationPaused), 22},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.iSlot, c.iExpected);
}
