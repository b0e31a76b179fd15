#pragma once
// Placed where the game must end: quits the application when it is created.

#include "engine/core/World.h"

class U_ApplicationQuit : public eng::Behaviour {
public:
    void Awake() override { eng::Application::Quit(); }
};
