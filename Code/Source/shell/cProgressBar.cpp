/*
 * Turns a load's section and step counts into the percentage, text and frames of a load screen.
 * Start finds the dialog items, SetupSection or BeginSection opens a section and fixes its base
 * percentage, Iterate counts steps, Update shows the result, and Finish hides the items and lets
 * go of the bar. A current key of -1 means idle and makes Iterate, Update and Finish do nothing.
 * The SF_ operators at the end give scripts these calls on the bar that gpCurrentProgressBar
 * points to, and touch no bar while it is null.
 */
#include "shell/cProgressBar.h"

#include "core/GSInterpreter.h"
#include "core/WideFormat.h"
#include "dialog/DlgSlider.h"
#include "dialog/DlgSys.h"
#include "shell/util_Game.h"

const ProgressSectionInfo g_ProgressSectionInfo[35] = {
    {u"Init Sounds", 1, nullptr},          {u"Init Granny", 2, nullptr},
    {u"Init Load Anim", 3, nullptr},       {u"Header", 4, nullptr},
    {u"Kingdom Map", 5, nullptr},          {u"Combat Map", 6, nullptr},
    {u"Kingdom List", 7, nullptr},         {u"Border Posts", 8, nullptr},
    {u"Scen Region List", 9, nullptr},     {u"Scen Sprite List", 10, nullptr},
    {u"Player List", 11, nullptr},         {u"Scen Empire List", 12, nullptr},
    {u"Pope", 13, nullptr},                {u"Scen Info", 14, nullptr},
    {u"Net Message", 15, nullptr},         {u"Knight List", 16, nullptr},
    {u"Army List", 17, nullptr},           {u"Game Time", 18, nullptr},
    {u"Path Finding", 19, nullptr},        {u"Combat Objects", 20, nullptr},
    {u"Game Region List", 21, nullptr},    {u"Game Empires List", 22, nullptr},
    {u"After GS Load", 23, nullptr},       {u"Start Kingdom Map", 24, nullptr},
    {u"Init Combat Map", 25, nullptr},     {u"Setup Combat Map", 26, nullptr},
    {u"BaseMap On Game", 27, nullptr},     {u"On Combat Combat Map", 28, nullptr},
    {u"Company", 29, nullptr},             {u"Castle Piece", 30, nullptr},
    {u"Init Tile GFX", 31, nullptr},       {u"Init Overlay GFX", 32, nullptr},
    {u"Loading Models", 33, nullptr},      {u"Loading Choreograph DB", 34, nullptr},
    {u"Optimizing Map", 35, u"T_Optimizing_Map"},
};

namespace
{
// Entries stand in the order of the bar, since a section's base is the share of the entries before
// it. Each bar keeps a pointer to its table, not a copy, so a table must live as long as its bar.
const ProgressSection kStartupSections[] = {{2, 1, 300}, {33, 504, 10}, {34, 200, 44},
                                            {1, 1, 1},   {31, 16, 21},  {32, 4, 40}};
// Key 12 has a share of 0: being listed lets SetupSection open it, while the bar stays at that
// section's base.
const ProgressSection kScenarioSections[] = {{5, 6, 1667}, {8, 26, 5}, {9, 101, 8},      {10, 16, 10}, {12, 0, 0},
                                             {14, 8, 5},   {6, 6, 1667}, {20, 1000, 10}, {23, 6, 25}};
const ProgressSection kCombatSections[] = {{6, 6, 1667}, {20, 1000, 10}, {30, 100, 9}, {29, 50, 144}};
const ProgressSection kOptimizeSections[] = {{35, 135, 9}};
// Key 36 has no entry in g_ProgressSectionInfo, so GetSectionText gives null for it.
const ProgressSection kLoadGameSections[] = {{5, 6, 1667}, {36, 4, 896}};
}  // namespace

cProgressBar gStartupProgressBar(kStartupSections);
cProgressBar gScenarioProgressBar(kScenarioSections);
cProgressBar gCombatProgressBar(kCombatSections);
cProgressBar gOptimizeProgressBar(kOptimizeSections);
cProgressBar gLoadGameProgressBar(kLoadGameSections);
cProgressBar* gpCurrentProgressBar = nullptr;
cLogFile g_ProgressBarLog;

void cProgressBar::Start(const char16_t* pSliderName, const char16_t* pTextName)
{
    DlgSys* pDlgSys = g_pDlgSys;
    m_pSlider = pDlgSys ? dynamic_cast<DlgSlider*>(pDlgSys->FindItem(pSliderName, true)) : nullptr;
    // A closed slider is dropped like a missing one, which turns Update and Finish into no-ops for
    // this bar.
    if (m_pSlider && !m_pSlider->IsOpen())
        m_pSlider = nullptr;
    if (m_pSlider)
        m_pSlider->SetVisible(true);
    m_pText = pDlgSys ? pDlgSys->FindItem(pTextName, true) : nullptr;
    if (m_pText)
    {
        m_pText->SetVisible(true);
        m_pText->SetText(u"T_space", true, true);
    }
    g_ProgressBarLog.Printf(u"BAR_START\n");
    m_iCurrentKey = -1;
}

void cProgressBar::SetupSection(int32_t iSteps, int32_t iKey)
{
    bool bListed = false;
    for (int32_t i = 0; i < m_iSectionCount; ++i)
        bListed = bListed || m_pSections[i].m_iKey == iKey;
    // A key that this bar does not list is ignored, and a section already open goes on.
    if (!bListed)
        return;
    BeginSection(iSteps, iKey);
    if (m_pText)
        m_pText->SetText(GetSectionText(iKey), false, true);
}

// Progress inside the section is measured against iSteps, not the table's m_iSteps. The key is not
// checked here: an unlisted one leaves m_iCurrentIndex at -1 and counts every share as before it,
// so the base becomes 100, or 0 when the total is 0.
void cProgressBar::BeginSection(int32_t iSteps, int32_t iKey)
{
    m_fStepsDone = 0.0f;
    m_iCurrentKey = iKey;
    m_iExpectedSteps = iSteps;
    m_iCurrentIndex = -1;
    int32_t before = 0;
    m_iTotalShare = 0;
    for (int32_t i = 0; i < m_iSectionCount; ++i)
    {
        const int32_t share = m_pSections[i].m_iSteps * m_pSections[i].m_iWeight;
        if (m_iCurrentIndex < 0 && m_pSections[i].m_iKey == iKey)
            m_iCurrentIndex = i;
        if (m_iCurrentIndex < 0)
            before += share;
        m_iTotalShare += share;
    }
    // On the startup bar, key 34 follows shares of 300 and 5040 in a total of 14637, so its base
    // is 534000 / 14637, about 36.5.
    m_fBasePercent = m_iTotalShare ? static_cast<float>(before * 100) / static_cast<float>(m_iTotalShare) : 0.0f;
}

void cProgressBar::Iterate(int32_t)
{
    if (m_iCurrentKey != -1)
        m_fStepsDone += 1.0f;
}

float cProgressBar::GetPercent() const
{
    if (m_iCurrentIndex < 0 || m_iTotalShare == 0)
        return m_fBasePercent;
    const ProgressSection& section = m_pSections[m_iCurrentIndex];
    // Integer division cuts the section's width: for key 34, 8800 * 100 / 14637 gives 60. With 100
    // of 200 steps done the result is 0.5 * 60 + 36.5 = 66.5, and Update passes 66 to the slider.
    const int32_t sectionPercent = section.m_iSteps * section.m_iWeight * 100 / m_iTotalShare;
    // A section opened with no expected steps has no fraction done: it shows
    // its base.
    const float done = m_iExpectedSteps > 0 ? m_fStepsDone / static_cast<float>(m_iExpectedSteps) : 0.0f;
    float percent = done * static_cast<float>(sectionPercent) + m_fBasePercent;
    // Steps beyond the expected number run on into the next section's part of the bar; only the
    // ends 0 and 100 are held.
    if (percent < 0.0f)
        percent = 0.0f;
    if (percent > 100.0f)
        percent = 100.0f;
    return percent;
}

void cProgressBar::Update()
{
    if (!m_pSlider || m_iCurrentKey == -1)
        return;
    m_pSlider->SetPosition(static_cast<int32_t>(GetPercent()));
    if (m_pText)
    {
        // Only key 35 has a text token in the table, so it alone shows its text with the step
        // count behind it; the others pass null.
        const char16_t* pText = GetSectionText(m_iCurrentKey);
        if (pText)
            m_pText->SetText(WFormat(u"%s %g", pText, static_cast<double>(m_fStepsDone)).c_str(), false, true);
        else
            m_pText->SetText(nullptr, false, true);
    }
    gGame.RenderFrame(false, false);
}

void cProgressBar::Finish()
{
    if (!m_pSlider || m_iCurrentKey == -1)
        return;
    m_pSlider->SetVisible(false);
    if (m_pText)
        m_pText->SetVisible(false);
    // With the pointer cleared, the script operators have no bar to drive until one is made
    // current again.
    m_iCurrentKey = -1;
    gpCurrentProgressBar = nullptr;
    gGame.m_bProgressBarDone = true;
    if (g_pDlgSys)
        g_pDlgSys->m_bProgressBarDone = true;
}

const char16_t* cProgressBar::GetSectionText(int32_t iKey) const
{
    for (int32_t i = 0; i < m_iSectionCount; ++i)
    {
        if (m_pSections[i].m_iKey != iKey)
            continue;
        // Keys count from 1 and the table from 0. The range test comes first, so a listed key such
        // as 36 never indexes past the table.
        if (iKey < 1 || iKey > 35 || !g_ProgressSectionInfo[iKey - 1].m_pTextToken)
            return nullptr;
        return DlgSys::GetTokenText(g_ProgressSectionInfo[iKey - 1].m_pTextToken);
    }
    return nullptr;
}

namespace
{
// slider text startprogressbar
int32_t SF_startprogressbar(GSInterpreter* p)
{
    // Operands come off in reverse order, text before slider. They are popped before the bar is
    // tested, so the stack ends up the same with or without a current bar.
    const char16_t* pText = p->PopString();
    const char16_t* pSlider = p->PopString();
    if (pText && pSlider && gpCurrentProgressBar)
        gpCurrentProgressBar->Start(pSlider, pText);
    return 0;
}

// steps key setupprogressbarsection
int32_t SF_setupprogressbarsection(GSInterpreter* p)
{
    int32_t key = 0, steps = 0;
    const bool bKey = p->PopInteger(key);
    const bool bSteps = p->PopInteger(steps);
    if (bKey && bSteps && gpCurrentProgressBar)
        gpCurrentProgressBar->SetupSection(steps, key);
    return 0;
}

// n setcurrentbar
int32_t SF_setcurrentbar(GSInterpreter* p)
{
    int32_t which = 0;
    if (!p->PopInteger(which))
        return 0;
    cProgressBar* const kBars[] = {&gStartupProgressBar, &gScenarioProgressBar, &gCombatProgressBar};
    // Other numbers leave the current bar as it was. The optimize and load-game bars cannot be
    // chosen through this operator.
    if (which >= 0 && which < 3)
        gpCurrentProgressBar = kBars[which];
    return 0;
}

// n iterateprogressbar
int32_t SF_iterateprogressbar(GSInterpreter* p)
{
    int32_t ignored = 0;
    // The number is only taken off the stack; one call is one step, whatever its value.
    if (p->PopInteger(ignored) && gpCurrentProgressBar)
        gpCurrentProgressBar->Iterate(ignored);
    return 0;
}

int32_t SF_updateprogessbar(GSInterpreter*)
{
    if (gpCurrentProgressBar)
        gpCurrentProgressBar->Update();
    return 0;
}

int32_t SF_finishprogressbar(GSInterpreter*)
{
    if (gpCurrentProgressBar)
        gpCurrentProgressBar->Finish();
    return 0;
}

// The section stays open: steps go on counting towards it until another is set up or the bar is
// started again or finished.
int32_t SF_endprogressbarsection(GSInterpreter*) { return 0; }
}  // namespace

// The array is exported without a size, so the null pair marks its end.
const GSOperatorEntry g_ProgressBarFunctions[] = {
    {"startprogressbar", SF_startprogressbar},
    {"setupprogressbarsection", SF_setupprogressbarsection},
    {"setcurrentbar", SF_setcurrentbar},
    {"iterateprogressbar", SF_iterateprogressbar},
    {"updateprogessbar", SF_updateprogessbar},
    {"finishprogressbar", SF_finishprogressbar},
    {"endprogressbarsection", SF_endprogressbarsection},
    {nullptr, nullptr},
};
