// The load progress bar: a slider and a text item on a load screen that show
// how far a long load has come. A bar divides its load into weighted sections
// (a section's share is its expected steps times its weight); loaders open a
// section, count steps and update, and the bar turns that into a percentage,
// moves the slider, writes the section's text and draws one frame. Five static
// bars exist; gpCurrentProgressBar names the one the loaders and scripts drive.
// Every operation on an idle bar (no section open) or without a slider does
// nothing.
#pragma once

#include <cstdint>

#include "core/cLogFile.h"

class DlgItem;
class DlgSlider;
struct GSOperatorEntry;

struct ProgressSectionInfo
{
    const char16_t* m_pDebugName;
    int32_t m_iKey;
    const char16_t* m_pTextToken;  // text shown on the load screen, or null
};

// Keys 1..35, the entry of key k is the k-th.
extern const ProgressSectionInfo g_ProgressSectionInfo[35];

struct ProgressSection
{
    int32_t m_iKey;
    int32_t m_iSteps;   // expected steps, used only for the share
    int32_t m_iWeight;
};

class cProgressBar
{
public:
    template <int32_t N>
    explicit cProgressBar(const ProgressSection (&sections)[N]) : m_iSectionCount(N), m_pSections(sections) {}

    void Start(const char16_t* pSliderName, const char16_t* pTextName);
    void SetupSection(int32_t iSteps, int32_t iKey);
    void BeginSection(int32_t iSteps, int32_t iKey);
    void Iterate(int32_t);
    float GetPercent() const;
    void Update();
    void Finish();
    void ResetSection() { m_iCurrentKey = -1; }
    void EndSection() { m_iCurrentKey = -1; }
    const char16_t* GetSectionText(int32_t iKey) const;

    int32_t GetCurrentKey() const { return m_iCurrentKey; }
    float GetStepsDone() const { return m_fStepsDone; }
    DlgSlider* GetSlider() const { return m_pSlider; }
    DlgItem* GetTextItem() const { return m_pText; }

private:
    int32_t m_iSectionCount;
    const ProgressSection* m_pSections;
    int32_t m_iCurrentKey = -1;
    float m_fStepsDone = 0.0f;
    int32_t m_iExpectedSteps = 0;
    int32_t m_iCurrentIndex = -1;
    float m_fBasePercent = 0.0f;
    int32_t m_iTotalShare = 0;
    DlgSlider* m_pSlider = nullptr;
    DlgItem* m_pText = nullptr;
};

extern cProgressBar gStartupProgressBar;
extern cProgressBar gScenarioProgressBar;
extern cProgressBar gCombatProgressBar;
extern cProgressBar gOptimizeProgressBar;
extern cProgressBar gLoadGameProgressBar;
extern cProgressBar* gpCurrentProgressBar;

// "Logs\ProgressbarInfo.txt", opened by the game's log set-up.
extern cLogFile g_ProgressBarLog;

extern const GSOperatorEntry g_ProgressBarFunctions[];
