// Interpreter benchmark: the same loops run by our script interpreter and, in
// the same run, as PostScript by Ghostscript (when "gs" is installed). Prints
// operations per second for both and their ratio (ours / Ghostscript). Each
// loop runs several rounds, ours and Ghostscript's taking turns, and the best
// round of each counts, so a busy moment of the machine spoils neither figure.
//
//   bench_interpreter [steps [loop name part [rounds]]]
//   (default 3000000 steps per loop, every loop, 5 rounds)
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
struct Loop
{
    const char* m_pName;
    const char* m_pSetup;    // run once, not timed (same text in both languages)
    const char* m_pBody;     // "N { body } repeat" is timed
    const char* m_pCleanup;
};

// Every loop body is one step; the setup and cleanup texts are plain PostScript too.
const Loop kLoops[] = {
    {"integer arithmetic", "0", "1 add 3 mul 2 sub 7 idiv", "pop"},
    {"name lookup", "/d1 10 dict def d1 begin /x 1 def /y 2 def 10 dict begin /z 3 def 10 dict begin",
     "x y z pop pop pop", "end end end"},
    {"procedure call", "/d2 10 dict def d2 begin /p { 1 pop } def /q { p } def", "q", "end"},
    {"string and array", "/s 16 string def /a 8 array def",
     "a 3 7 put a 3 get pop s 0 65 put s 0 get pop s length pop", ""},
    {"dictionary forall", "/d3 16 dict def d3 begin /a 1 def /b 2 def /c 3 def /e 4 def end",
     "d3 { pop pop } forall", ""},
};

double RunOurs(const Loop& loop, long iSteps)
{
    static const GSOperatorEntry kNoOperators[] = {{nullptr, nullptr}};
    static const GSConstantEntry kNoConstants[] = {{nullptr, 0}};
    GSInterpreter interp(kNoOperators, kNoConstants, 0, 0, GS_NAME_CAPACITY);
    int32_t iErrors = 0;
    interp.m_ErrorOutputHook = [&](const char16_t* pText) {
        if (iErrors++ < 3)
            std::fprintf(stderr, "  script error: %s\n", U16ToUtf8(pText).c_str());
        return 1;
    };
    // The game runs everything inside a dictionary of its own.
    interp.ExecuteString(Utf8ToU16("100 dict begin"));
    interp.ExecuteString(Utf8ToU16(loop.m_pSetup));
    const std::string timed = std::to_string(iSteps) + " { " + loop.m_pBody + " } repeat";
    const GSObject proc = interp.Scan(Utf8ToU16(timed));
    interp.PopObject();
    interp.Bind(proc);
    const auto t0 = std::chrono::steady_clock::now();
    interp.Execute(proc);
    const auto t1 = std::chrono::steady_clock::now();
    interp.ExecuteString(Utf8ToU16(loop.m_pCleanup));
    if (iErrors)
        return -1.0;
    return std::chrono::duration<double>(t1 - t0).count();
}

// Runs the loop in Ghostscript and returns the seconds it measured itself
// (realtime around the timed part, so start-up is not counted); -1 when gs is missing.
double RunGhostscript(const Loop& loop, long iSteps)
{
    char folder[] = "/tmp/bench-gs-XXXXXX";
    if (!mkdtemp(folder))
        return -1.0;
    const std::string script = std::string(folder) + "/loop.ps";
    if (FILE* pFile = std::fopen(script.c_str(), "w"))
    {
        std::fprintf(pFile, "100 dict begin %s\n/t0 realtime def\n%ld { %s } bind repeat\nrealtime t0 sub ==\n%s\n",
                     loop.m_pSetup, iSteps, loop.m_pBody, loop.m_pCleanup);
        std::fclose(pFile);
    }
    const std::string command = "gs -q -dNODISPLAY -dBATCH -dNOPAUSE " + script + " 2>/dev/null";
    double dSeconds = -1.0;
    if (FILE* pPipe = popen(command.c_str(), "r"))
    {
        double dMs = 0;
        if (std::fscanf(pPipe, "%lf", &dMs) == 1)
            dSeconds = dMs / 1000.0;
        pclose(pPipe);
    }
    std::remove(script.c_str());
    std::remove(folder);
    return dSeconds;
}
}

int main(int argc, char** argv)
{
    const long iSteps = argc > 1 ? std::atol(argv[1]) : 3000000;
    char folder[] = "/tmp/bench-user-XXXXXX";
    if (const char* pFolder = mkdtemp(folder))
        cFileSystem::SetUserFolder(pFolder);
    std::printf("%-20s %16s %16s %8s\n", "loop", "ours (steps/s)", "gs (steps/s)", "ratio");
    const std::string only = argc > 2 ? argv[2] : "";
    const int32_t iRounds = argc > 3 && std::atoi(argv[3]) > 0 ? std::atoi(argv[3]) : 5;
    for (const Loop& loop : kLoops)
    {
        if (!only.empty() && std::string(loop.m_pName).find(only) == std::string::npos)
            continue;
        double dOursRate = 0, dGsRate = 0;
        for (int32_t iRound = 0; iRound < iRounds; ++iRound)
        {
            const double dOurs = RunOurs(loop, iSteps);
            const double dGs = RunGhostscript(loop, iSteps);
            if (dOurs > 0 && iSteps / dOurs > dOursRate)
                dOursRate = iSteps / dOurs;
            if (dGs > 0 && iSteps / dGs > dGsRate)
                dGsRate = iSteps / dGs;
        }
        std::printf("%-20s %16.0f %16.0f %8.2f\n", loop.m_pName, dOursRate, dGsRate, dGsRate > 0 ? dOursRate / dGsRate : 0.0);
    }
    std::remove(folder);
    return 0;
}
