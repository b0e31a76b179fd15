#pragma once
// The base of everything the UI draws: a rectangle of width × height in the object's local
// units, placed on the object by its pivot, with a depth (higher is drawn over lower), a
// colour and an alpha. What is drawn (text, a sprite, a texture) is the subclass's.

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <array>

namespace eng {

enum class Pivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// The pivot as fractions of the rectangle from its bottom-left corner: TopLeft (0, 1),
// Center (0.5, 0.5), BottomRight (1, 0).
Vector2 PivotOffset(Pivot pivot);

class Widget : public Behaviour {
public:
    // Which side follows the other when the size changes with the aspect ratio kept.
    enum class AspectRatioSource { Free, BasedOnWidth, BasedOnHeight };

    int depth = 0;
    Pivot pivot = Pivot::Center;
    Color color = Color::white();
    // A box collider on the same object follows the widget's rectangle.
    bool autoResizeBoxCollider = false;

    int width() const { return m_Width; }
    int height() const { return m_Height; }
    // With the aspect ratio kept (either source), setting one side sets the other from the
    // ratio; the source only says which side leads when the ratio is taken again.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDimensions(int width, int height);
    AspectRatioSource keepAspectRatio() const { return m_Keep; }
    // Locks (or frees) the ratio at the current width ÷ height.
    void SetKeepAspectRatio(AspectRatioSource source);
    float aspectRatio() const { return m_AspectRatio; }

    float alpha() const { return color.a; }
    void SetAlpha(float alpha) { color.a = alpha; }
    // Own alpha times the alpha of every panel above.
    float finalAlpha() const;

    // The rectangle in local units (the pivot at the origin).
    Rect localRect() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> worldCorners() const;
    Vector3 worldCenter() const;

    // Sets the size to the content's own pixel size (a sprite's, a texture's); nothing here.
    virtual void MakePixelPerfect() {}
    // Fits a box collider on this object to the rectangle.
    void ResizeCollider();

    void Awake() override;

protected:
    void Changed();

    int m_Width = 100;
    int m_Height = 100;
    AspectRatioSource m_Keep = AspectRatioSource::Free;
    float m_AspectRatio = 1;
};

} // namespace eng
