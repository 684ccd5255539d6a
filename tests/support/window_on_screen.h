#pragma once
// What a window shows on the screen, read from the window system as a person
// would see it, not from the program's own drawing buffers: a frame drawn
// but never put on screen shows here as the one before.
#include <SDL.h>

#include "raster.h"

bool ReadWindowOnScreen(SDL_Window* window, pictures::Image& image);
