#pragma once
// Builds small UI trees in code for the UI tests: a world, a screen-space canvas with one
// canvas unit per pixel, and rectangles placed by their lower-left corner.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::test {

class UiScene : public ::testing::Test {
protected:
    static constexpr Vector2 kScreen{400, 800};

    // A root canvas covering the screen, one unit per pixel.
    Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<RectTransform>();
        Canvas* c = go->AddComponent<Canvas>();
        c->SetScaleMode(Canvas::ScaleMode::ConstantPixelSize);
        c->SetSortingOrder(sortingOrder);
        return c;
    }

    // A child whose rectangle is (x, y, w, h) in its parent's rectangle, measured from the
    // parent's lower-left corner.
    GameObject* MakeRect(const std::string& name, Transform& parent, float x, float y, float w, float h) {
        GameObject* go = GameObject::Create(name, &parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition({x, y});
        rt->SetSizeDelta({w, h});
        return go;
    }

    // A child filling its parent.
    GameObject* MakeStretched(const std::string& name, Transform& parent) {
        GameObject* go = GameObject::Create(name, &parent);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetSizeDelta({0, 0});
        return go;
    }

    World m_World;
};

}  // namespace engine::test
