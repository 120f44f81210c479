// The process entry: the platform takes the command line and starts, WinMain runs with an empty
// command line (it ignores its own), and its exit code is the process's.
#include "app/win_main.h"
#include "platform/entry.h"

int main(int argc, char** argv) {
    platform::StartPlatform(argc, argv);
    char commandLine[] = "";
    const int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
    platform::StopPlatform();
    return exitCode;
}
