// Folding a solid tint into the opaque fill beneath it must look exactly like drawing in order.
#include "platform/sdl/draw_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/scene.h"
#include "engine/services.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/sdl/offscreen_renderer.h"

namespace {

using Engine::Color;
using Engine::GameObject;

constexpr Engine::Vector2 kScreen{120, 120};

Engine::Image* Stretched(GameObject* parent, const std::string& sprite, Color color) {
    GameObject* child = parent->CreateChild(sprite);
    child->Transform().Stretch();
    auto* image = child->AddComponent<Engine::Image>();
    image->spriteId = sprite;
    image->color = color;
    return image;
}

// A cell of the board's kind: floor, dividers and a stroke, then the tint over all of them. With
// `barrier`, an empty label sits before the tint: labels end every fold, so that rendering draws
// everything strictly in order.
Engine::Pixels RenderCell(float tintAlpha, bool barrier, bool withTint = true) {
    Engine::Services services;
    Engine::Scene scene(services);
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Engine::Canvas>()->ApplyScreen(kScreen);
    GameObject* cell = canvas->CreateChild("Cell");
    cell->Transform().sizeDelta = {81, 81};
    cell->Transform().anchoredPosition = {3.3f, -2.6f};
    Stretched(cell, "cell/background", {0.1f, 0.12f, 0.2f, 1});
    Stretched(cell, "cell/topLine", {0.8f, 0.8f, 0.9f, 0.6f});
    Stretched(cell, "cell/leftBorder", {0.5f, 0.6f, 0.9f, 1});
    Stretched(cell, "cell/straightHorizontal", {0.9f, 0.5f, 0.1f, 0.9f});
    if (barrier) {
        cell->CreateChild("Label")->AddComponent<Engine::Text>();
    }
    if (withTint) {
        Stretched(cell, "cell/placed", {0.3f, 0.9f, 0.4f, tintAlpha});
    }
    Engine::OffscreenRenderer renderer(kScreen);
    EXPECT_TRUE(renderer.IsReady()) << renderer.Error();
    renderer.Render(scene, {0, 0, 0, 1});
    return renderer.ReadPixels();
}

int LargestDifference(const Engine::Pixels& a, const Engine::Pixels& b) {
    int largest = 0;
    for (size_t i = 0; i < std::min(a.rgba.size(), b.rgba.size()); ++i) {
        largest = std::max(largest, std::abs(a.rgba[i] - b.rgba[i]));
    }
    return largest;
}

TEST(DrawBatchTest, FoldedTintLooksLikeTheTintDrawnInOrder) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Engine::Pixels untinted = RenderCell(0, true, false);
    for (float alpha : {0.35f, 0.8f, 1.0f}) {
        SCOPED_TRACE(alpha);
        Engine::Pixels folded = RenderCell(alpha, false);
        Engine::Pixels inOrder = RenderCell(alpha, true);
        ASSERT_EQ(folded.rgba.size(), inOrder.rgba.size());
        // Only 8-bit rounding may differ.
        EXPECT_LE(LargestDifference(folded, inOrder), 2);
        EXPECT_GT(LargestDifference(folded, untinted), 40) << "the tint shows";
    }
}

}  // namespace
