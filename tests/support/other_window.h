#pragma once
// A window of another program takes the keyboard, as the game's does when the
// player clicks it; it is gone when this is.
#include <memory>

class OtherWindow {
  public:
    OtherWindow();
    ~OtherWindow();
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

  private:
    struct System;
    std::unique_ptr<System> system_;
};
