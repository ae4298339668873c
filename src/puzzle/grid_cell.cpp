// The cell's frame, line pieces and tints, and the default cell template.
#include "puzzle/grid_cell.h"

#include "engine/game_object.h"

namespace Tavik::Lintra {
namespace {

using Field = GridCell::ImageField;

// Children are stacked for drawing: frame under the tint, the tint under the line pieces, the
// outline on top so lines never paint over the board's edge.
constexpr std::array<const char*, GridCell::kImageCount> kStackingOrder = {
    "background",        "topLine",         "bottomLine",       "leftLine",
    "rightLine",         "block",           "placed",           "hint",
    "endUnConnected",    "endTop",          "endBottom",        "endLeft",
    "endRight",          "straightVertical", "straightHorizontal", "unconnectedTop",
    "unconnectedBottom", "unconnectedLeft", "unconnectedRight", "cornerTopLeft",
    "cornerTopRight",    "cornerBottomLeft", "cornerBottomRight", "topBorder",
    "bottomBorder",      "leftBorder",      "rightBorder",      "topLeftCorner",
    "topRightCorner",    "bottomLeftCorner", "bottomRightCorner",
};

}  // namespace

const std::array<GridCell::ImageField, GridCell::kImageCount>& GridCell::ImageFields() {
    static const std::array<Field, kImageCount> fields = {{
        {"background", &GridCell::background},
        {"block", &GridCell::block},
        {"placed", &GridCell::placed},
        {"hint", &GridCell::hint},
        {"endUnConnected", &GridCell::endUnConnected},
        {"endTop", &GridCell::endTop},
        {"endBottom", &GridCell::endBottom},
        {"endLeft", &GridCell::endLeft},
        {"endRight", &GridCell::endRight},
        {"straightVertical", &GridCell::straightVertical},
        {"straightHorizontal", &GridCell::straightHorizontal},
        {"unconnectedTop", &GridCell::unconnectedTop},
        {"unconnectedBottom", &GridCell::unconnectedBottom},
        {"unconnectedLeft", &GridCell::unconnectedLeft},
        {"unconnectedRight", &GridCell::unconnectedRight},
        {"cornerTopLeft", &GridCell::cornerTopLeft},
        {"cornerTopRight", &GridCell::cornerTopRight},
        {"cornerBottomLeft", &GridCell::cornerBottomLeft},
        {"cornerBottomRight", &GridCell::cornerBottomRight},
        {"topLine", &GridCell::topLine},
        {"bottomLine", &GridCell::bottomLine},
        {"leftLine", &GridCell::leftLine},
        {"rightLine", &GridCell::rightLine},
        {"topBorder", &GridCell::topBorder},
        {"bottomBorder", &GridCell::bottomBorder},
        {"leftBorder", &GridCell::leftBorder},
        {"rightBorder", &GridCell::rightBorder},
        {"topLeftCorner", &GridCell::topLeftCorner},
        {"topRightCorner", &GridCell::topRightCorner},
        {"bottomLeftCorner", &GridCell::bottomLeftCorner},
        {"bottomRightCorner", &GridCell::bottomRightCorner},
    }};
    return fields;
}

Engine::Template GridCell::MakeTemplate(float size, float placedAlpha) {
    return [size, placedAlpha]() {
        auto root = Engine::GameObject::Create("GridCell");
        root->Transform().sizeDelta = {size, size};
        for (const char* name : kStackingOrder) {
            Engine::GameObject* child = root->CreateChild(name);
            child->Transform().Stretch();
            auto* image = child->AddComponent<Engine::Image>();
            image->spriteId = std::string("cell/") + name;
            image->raycastTarget = false;
            image->SetEnabled(false);
            if (std::string_view(name) == "placed") {
                image->color.a = placedAlpha;
            }
        }
        root->AddComponent<GridCell>()->BindImages();
        return root;
    };
}

void GridCell::Awake() {
    if (!background) {
        BindImages();
    }
}

void GridCell::BindImages() {
    Engine::GameObject* self = GetGameObject();
    for (const Field& f : ImageFields()) {
        Engine::GameObject* child = self ? self->FindChild(f.name) : nullptr;
        this->*f.field = child ? child->GetComponent<Engine::Image>() : nullptr;
    }
}

void GridCell::Show(Engine::Image* image, bool shown) {
    if (image) {
        image->SetEnabled(shown);
    }
}

void GridCell::Setup(bool isBlank, bool isBlock, bool topBlank, bool bottomBlank, bool leftBlank,
                     bool rightBlank) {
    bool visible = !isBlank;
    Show(background, visible);
    Show(block, isBlock);
    Show(hint, false);
    Show(topBorder, visible && topBlank);
    Show(bottomBorder, visible && bottomBlank);
    Show(leftBorder, visible && leftBlank);
    Show(rightBorder, visible && rightBlank);
    Show(topLine, visible && !topBlank);
    Show(bottomLine, visible && !bottomBlank);
    Show(leftLine, visible && !leftBlank);
    Show(rightLine, visible && !rightBlank);
    Show(topLeftCorner, visible && topBlank && leftBlank);
    Show(topRightCorner, visible && topBlank && rightBlank);
    Show(bottomLeftCorner, visible && bottomBlank && leftBlank);
    Show(bottomRightCorner, visible && bottomBlank && rightBlank);
}

void GridCell::SetLineSegment(bool isLineEnd, bool top, bool bottom, bool left, bool right) {
    bool run = !isLineEnd;
    Show(endUnConnected, isLineEnd && !top && !bottom && !left && !right);
    Show(endTop, isLineEnd && top);
    Show(endBottom, isLineEnd && bottom);
    Show(endLeft, isLineEnd && left);
    Show(endRight, isLineEnd && right);
    Show(straightVertical, run && top && bottom);
    Show(straightHorizontal, run && left && right);
    Show(unconnectedTop, run && top && !bottom && !left && !right);
    Show(unconnectedBottom, run && bottom && !top && !left && !right);
    Show(unconnectedLeft, run && left && !top && !bottom && !right);
    Show(unconnectedRight, run && right && !top && !bottom && !left);
    Show(cornerTopLeft, run && top && left);
    Show(cornerTopRight, run && top && right);
    Show(cornerBottomLeft, run && bottom && left);
    Show(cornerBottomRight, run && bottom && right);
}

void GridCell::SetColor(Engine::Color color) {
    activeColor = color;
    const auto& fields = ImageFields();
    for (size_t i = kFirstLinePiece; i < kFirstLinePiece + kLinePieceCount; ++i) {
        if (Engine::Image* image = this->*fields[i].field) {
            image->color = color;
        }
    }
}

void GridCell::SetPlaced(Engine::Color placedColor) {
    if (!placed) {
        return;
    }
    placed->color = {placedColor.r, placedColor.g, placedColor.b, placed->color.a};
    placed->SetEnabled(true);
}

void GridCell::SetHint(bool isShownForHint) { Show(hint, isShownForHint); }

void GridCell::ClearLineSegment() {
    const auto& fields = ImageFields();
    for (size_t i = kFirstLinePiece; i < kFirstLinePiece + kLinePieceCount; ++i) {
        Show(this->*fields[i].field, false);
    }
    Show(placed, false);
}

std::vector<Engine::Image*> GridCell::AllLineSegements() const {
    std::vector<Engine::Image*> pieces;
    pieces.reserve(kLinePieceCount);
    const auto& fields = ImageFields();
    for (size_t i = kFirstLinePiece; i < kFirstLinePiece + kLinePieceCount; ++i) {
        pieces.push_back(this->*fields[i].field);
    }
    return pieces;
}

std::vector<std::string> GridCell::ShownImageNames() const {
    std::vector<std::string> names;
    for (const Field& f : ImageFields()) {
        Engine::Image* image = this->*f.field;
        if (image && image->IsActiveAndEnabled()) {
            names.emplace_back(f.name);
        }
    }
    return names;
}

}  // namespace Tavik::Lintra
