// Plays the user at the link's open-file dialog: waits for the dialog titled
// "Select RasWin executable file", then cancels it or confirms a file name.
//   dialoghelper cancel [SECONDS]
//   dialoghelper choose PATH [SECONDS]
// Prints "dialog" when it acted on the dialog; exit code 2 when none appeared in time.
#include <windows.h>
// Uses the types of windows.h, so include sorting must not put it first.
#include <dlgs.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

int main(int argc, char** argv)
{
    if (argc < 2) return 64;
    bool choose = std::strcmp(argv[1], "choose") == 0;
    if (choose && argc < 3) return 64;
    int seconds = argc > (choose ? 3 : 2) ? std::atoi(argv[choose ? 3 : 2]) : 60;
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    HWND dialog = nullptr;
    while (!(dialog = FindWindowA("#32770", "Select RasWin executable file"))) {
        if (GetTickCount64() >= deadline) {
            std::printf("no dialog\n");
            return 2;
        }
        Sleep(50);
    }
    Sleep(500);  // let the dialog finish setting itself up
    if (choose) {
        // The file name box is a combo box in the explorer-style dialog, an edit box in others.
        bool set = false;
        for (int id : {cmb13, edt1})
            if (HWND box = GetDlgItem(dialog, id)) set = SetWindowTextA(box, argv[2]) || set;
        if (!set) {
            std::printf("no file name box\n");
            return 3;
        }
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    std::printf("dialog\n");
    return 0;
}
