// The saver until the scene player exists: the shell with a scene that clears every monitor to
// black, and a stand-in for the settings dialog.
#pragma once

#include "shell/d3d_screensaver.h"

class EmptySceneSaver final : public CD3DScreensaver {
public:
    explicit EmptySceneSaver(ShellPlatform platform);

    platform::Result ShowSettingsDialog() override;
    platform::Result LoadSettings() override;
    platform::Result RenderUnit() override;
};
