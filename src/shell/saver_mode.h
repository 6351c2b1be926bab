// shell/saver_mode.h: the run modes of the saver, numbered as the screen-saver protocol has them.
// Which command line gives which mode is shell/command_line's.
#pragma once

#include <cstdint>

namespace shell {

enum class SaverMode : std::uint32_t {
    Configuration = 0,   // /c: the settings dialog
    Preview = 1,         // /p: draw into a small window someone else owns
    FullScreen = 2,      // /s: the saver proper, on every monitor
    Test = 3,            // /t: a 600 x 400 window that only closing ends
    PasswordChange = 4,  // /a: nothing on Linux
    ModeR = 5,           // /r: does nothing
    ModeN = 6,           // /n: the application's extra mode
};

}  // namespace shell
