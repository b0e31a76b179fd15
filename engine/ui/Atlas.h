#pragma once
// A sprite atlas as the UI sees it: sprite names with their native pixel sizes. The pictures
// are the renderer's; layout code needs only the sizes.

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class Atlas {
public:
    struct SpriteData {
        int width = 0;
        int height = 0;
    };

    std::string name;

    void Add(std::string sprite, int width, int height) { m_Sprites[std::move(sprite)] = {width, height}; }
    const SpriteData* Find(std::string_view sprite) const {
        auto it = m_Sprites.find(sprite);
        return it == m_Sprites.end() ? nullptr : &it->second;
    }
    size_t size() const { return m_Sprites.size(); }

    static std::shared_ptr<Atlas> Make(std::string name) {
        auto a = std::make_shared<Atlas>();
        a->name = std::move(name);
        return a;
    }

private:
    std::map<std::string, SpriteData, std::less<>> m_Sprites;
};

} // namespace eng
