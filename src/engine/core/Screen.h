#pragma once
// Screen: the description of the display the game runs on. The window (or, headless, a test)
// sets it; the UI and start-up read it. Defaults: 1280 x 720, 96 dpi, 60 Hz, landscape left,
// device orientation unknown. With no engine the defaults are read and setters do nothing.

namespace engine {

// The screen's current orientation.
enum class ScreenOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

// How the device is held, as its sensors report it.
enum class DeviceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 0;  // Hz
};

class Screen {
  public:
    static int width();
    static int height();
    static float dpi();
    static bool fullScreen();
    // Size and refresh rate of the display.
    static Resolution currentResolution();
    static ScreenOrientation orientation();
    static DeviceOrientation deviceOrientation();

    // The rendering size the game asks for. Headless this is the new size; the refresh rate is
    // a preference and leaves the display's refresh rate as it is.
    static void SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate = 0);

    // Describe the display (the window layer on resize, tests at will). Sizes below 1, a dpi
    // of 0 or less and refresh rates below 0 are refused (logged).
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void SetRefreshRate(int hertz);
    static void SetOrientation(ScreenOrientation orientation);
    static void SetDeviceOrientation(DeviceOrientation orientation);
};

}  // namespace engine
