#pragma once
// A sound as the game refers to it: a name and a length. The samples themselves belong to
// the audio backend (the device backend decodes or synthesises them by name); headless, the
// length is what tells a playing voice when it has ended.

#include <memory>
#include <string>

namespace eng {

struct AudioClip {
    std::string name;
    float length = 1.0f; // seconds

    static std::shared_ptr<AudioClip> Make(std::string name, float length) {
        return std::make_shared<AudioClip>(AudioClip{std::move(name), length});
    }
};

} // namespace eng
