// Entry point of the game program: the command line as one text, then the
// start-up, main loop and exit order of WinMain. The passwords given on the
// command line are overwritten in the arguments and in the joined line as soon
// as the start-up has read them.
#include "platform/win/WinApi.h"
#include "shell/CommandLine.h"
#include "shell/WinMain.h"

int main(int argc, char** argv)
{
    std::string line = JoinCommandLine(argc, argv);
    KeepCommandLineMemory(argc, argv, &line);
    const int code = WinMain(HINSTANCE(), HINSTANCE(), line.c_str(), SW_SHOWNORMAL);
    KeepCommandLineMemory(0, nullptr, nullptr);
    return code;
}
