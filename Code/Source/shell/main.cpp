// Entry point of the game program: the command line as one text, then the
// start-up, main loop and exit order of WinMain.
#include "platform/win/WinApi.h"
#include "shell/CommandLine.h"
#include "shell/WinMain.h"

int main(int argc, char** argv)
{
    const std::string line = JoinCommandLine(argc, argv);
    return WinMain(HINSTANCE(), HINSTANCE(), line.c_str(), SW_SHOWNORMAL);
}
