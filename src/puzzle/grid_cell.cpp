// The cell's frame, line pieces and tints, and the default cell template.
#include "puzzle/grid_cell.h"

#include <string_view>

#include "engine/game_object.h"

namespace Tavik::Lintra {
namespace {

using Field = GridCell::ImageField;

// Children are stacked for drawing: frame under the tint, the tint under the line pieces, the
// outline on top so lines never paint over the board's edge.
constexpr std::array<const char*, GridCell::kImageCount> kStackingOrder = {
    "background",
    "topLine",
    "bottomLine",
    "leftLine",
    "rightLine",
    "block",
    "placed",
    "hint",
    "endUnConnected",
    "endTop",
    "endBottom",
    "endLeft",
    "endRight",
    "straightVertical",
    "straightHorizontal",
    "unconnectedTop",
    "unconnectedBottom",
    "unconnectedLeft",
    "unconnectedRight",
    "cornerTopLeft",
    "cornerTopRight",
    "cornerBottomLeft",
    "cornerBottomRight",
    "topBorder",
    "bottomBorder",
    "leftBorder",
    "rightBorder",
    "topLeftCorner",
    "topRightCorner",
    "bottomLeftCorner",
    "bottomRightCorner",
};

// The symbol is not in kStackingOrder or ImageFields, so it has no bit in the masks. BindImages
// finds it by this name and ShowSymbol alone turns it on.
constexpr std::string_view kSymbolName = "symbol";

// The outline pieces sit outside the cell: each band along its side, each corner piece in the
// square beyond the cell's corner.
void PlaceOutlinePiece(Engine::RectTransform& t, std::string_view name, float depth) {
    // The anchors choose a side or corner of the cell and the offsets push outwards from it. With
    // a depth of 8, "topBorder" spans the cell's width from its top edge to 8 above. A corner
    // piece has both anchors on one point, so its 8 by 8 size comes from the offsets alone.
    auto band = [&](Engine::Vector2 anchorMin, Engine::Vector2 anchorMax, Engine::Vector2 offsetMin,
                    Engine::Vector2 offsetMax) {
        t.anchorMin = anchorMin;
        t.anchorMax = anchorMax;
        t.SetOffsetMin(offsetMin);
        t.SetOffsetMax(offsetMax);
    };
    if (name == "topBorder") {
        band({0, 1}, {1, 1}, {0, 0}, {0, depth});
    } else if (name == "bottomBorder") {
        band({0, 0}, {1, 0}, {0, -depth}, {0, 0});
    } else if (name == "leftBorder") {
        band({0, 0}, {0, 1}, {-depth, 0}, {0, 0});
    } else if (name == "rightBorder") {
        band({1, 0}, {1, 1}, {0, 0}, {depth, 0});
    } else if (name == "topLeftCorner") {
        band({0, 1}, {0, 1}, {-depth, 0}, {0, depth});
    } else if (name == "topRightCorner") {
        band({1, 1}, {1, 1}, {0, 0}, {depth, depth});
    } else if (name == "bottomLeftCorner") {
        band({0, 0}, {0, 0}, {-depth, -depth}, {0, 0});
    } else if (name == "bottomRightCorner") {
        band({1, 0}, {1, 0}, {0, -depth}, {depth, 0});
    }
}

// The place of the word tells the outline's corners from the line's bends: "topLeftCorner" ends
// with it, "cornerTopLeft" begins with it. The shortest corner name has 13 letters, so the length
// test lets all four through.
bool IsOutlinePiece(std::string_view name) {
    return name.ends_with("Border") || (name.ends_with("Corner") && name.size() > 12);
}

}  // namespace

// A position in this table is also the piece's bit in the masks and the index ShowLineImage takes.
// "placed" is at 2 and the fifteen line pieces run from 4 to 18, in the order SetLineSegment fills
// its array. Moving a row means changing the constants and that array too. The masks are 32 bits
// wide, which limits the table to 32 rows. Drawing order is set separately, by kStackingOrder.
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

// Returns a factory that builds a fresh cell at each call. Size and alpha are captured by value,
// so it can be used after this method has returned.
Engine::Template GridCell::MakeTemplate(float size, float placedAlpha) {
    return [size, placedAlpha]() {
        auto root = Engine::GameObject::Create("GridCell");
        root->Transform().sizeDelta = {size, size};
        auto addImage = [&root](std::string_view name) {
            Engine::GameObject* child = root->CreateChild(std::string(name));
            child->Transform().Stretch();
            auto* image = child->AddComponent<Engine::Image>();
            image->spriteId = "cell/" + std::string(name);
            image->raycastTarget = false;
            // Pieces start hidden; Setup and the drawing methods turn on what a cell needs.
            image->SetEnabled(false);
            return image;
        };
        for (const char* name : kStackingOrder) {
            // The symbol lies over the line pieces and under the outline.
            if (std::string_view(name) == "topBorder") {
                addImage(kSymbolName);
            }
            Engine::Image* image = addImage(name);
            if (std::string_view(name) == "placed") {
                // The tint's opacity is fixed here, and SetPlaced later changes its colour but
                // keeps this alpha.
                image->color.a = placedAlpha;
            }
            if (IsOutlinePiece(name)) {
                // The depth is a share of the cell's size, so the outline grows with the cell.
                PlaceOutlinePiece(image->GetGameObject()->Transform(), name, size * kOutlineDepth);
            }
        }
        // Binding comes last because it looks the children up by name, and they must exist by
        // then.
        root->AddComponent<GridCell>()->BindImages();
        return root;
    };
}

// A bound background is taken as the sign that binding has been done, as it has for cells from
// MakeTemplate.
void GridCell::Awake() {
    if (!background) {
        BindImages();
    }
}

// Finds the pieces by child name. A missing child, or one without an image, leaves a null field,
// which Show and the colouring methods skip.
void GridCell::BindImages() {
    Engine::GameObject* self = GetGameObject();
    shownMask = 0;
    const auto& fields = ImageFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        Engine::GameObject* child = self ? self->FindChild(fields[i].name) : nullptr;
        Engine::Image* image = child ? child->GetComponent<Engine::Image>() : nullptr;
        this->*fields[i].field = image;
        shownMask |= image && image->Enabled() ? 1u << i : 0u;
    }
    // Keeps only the pieces a draw pass manages. Setup and SetHint switch their images directly
    // through Show, without updating this mask.
    shownMask &= kPassImages;
    Engine::GameObject* symbolObject = self ? self->FindChild(std::string(kSymbolName)) : nullptr;
    symbol = symbolObject ? symbolObject->GetComponent<Engine::Image>() : nullptr;
    shownSymbol = {};
    if (symbol) {
        // The symbol is turned off so that the screen agrees with the empty state just stored;
        // otherwise ShowSymbol could take a symbol left on as already hidden.
        symbol->SetEnabled(false);
    }
}

void GridCell::Show(Engine::Image* image, bool shown) {
    if (image && image->Enabled() != shown) {
        image->SetEnabled(shown);
    }
}

// During a draw pass only the wanted bit is noted and no image changes until EndDrawPass. Outside
// a pass the image and shownMask change together.
void GridCell::ShowLineImage(size_t index, bool shown) {
    uint32_t bit = 1u << index;
    if (inDrawPass) {
        passShown = shown ? passShown | bit : passShown & ~bit;
        return;
    }
    Show(this->*ImageFields()[index].field, shown);
    shownMask = shown ? shownMask | bit : shownMask & ~bit;
}

// From here to EndDrawPass, piece and symbol changes are only collected. A redraw that clears a
// cell and draws the same shape again ends with equal masks and switches no image.
void GridCell::BeginDrawPass() {
    // Read the flags back so a piece toggled from elsewhere is put right by this pass.
    const auto& fields = ImageFields();
    uint32_t shown = 0;
    for (size_t i = kPlacedIndex; i < kFirstLinePiece + kLinePieceCount; ++i) {
        Engine::Image* image = this->*fields[i].field;
        shown |= image && image->Enabled() ? 1u << i : 0u;
    }
    shownMask = shown & kPassImages;
    // The pass starts from what is on screen, so a piece it never mentions stays as it is.
    passShown = shownMask;
    passSymbol = shownSymbol;
    inDrawPass = true;
}

void GridCell::EndDrawPass() {
    inDrawPass = false;
    // The differing bits are the images to switch. If straightVertical (9) gives way to
    // cornerTopLeft (15), bits 9 and 15 are set and just those two images change.
    uint32_t changed = (passShown ^ shownMask) & kPassImages;
    const auto& fields = ImageFields();
    // There is no upper bound: the loop ends when each changed bit has been cleared. It starts at
    // kPlacedIndex, so kPassImages must not hold a lower bit.
    for (size_t i = kPlacedIndex; changed; ++i) {
        if (changed & (1u << i)) {
            Show(this->*fields[i].field, (passShown >> i) & 1u);
            changed &= ~(1u << i);
        }
    }
    shownMask = passShown & kPassImages;
    ShowSymbol(passSymbol);
}

void GridCell::SetSymbol(int32_t glyph, bool onEndPoint) {
    // Wraps the glyph into range, negative numbers included. If kGlyphCount were 10, 23 would
    // become 3 and -1 would become 9. A negative glyph is thus left free to mean "hidden" in
    // ShowSymbol.
    SymbolState state{((glyph % kGlyphCount) + kGlyphCount) % kGlyphCount, onEndPoint};
    if (inDrawPass) {
        passSymbol = state;
    } else {
        ShowSymbol(state);
    }
}

// Does nothing without a symbol image or when the state is already shown, so repeated redraws do
// not rebuild the sprite name.
void GridCell::ShowSymbol(SymbolState state) {
    if (!symbol || state == shownSymbol) {
        return;
    }
    shownSymbol = state;
    if (state.glyph < 0) {
        symbol->SetEnabled(false);
        return;
    }
    symbol->spriteId = "cell/glyph" + std::to_string(state.glyph);
    // Inside the end point's disc, or within the stroke's width.
    float half = state.onEndPoint ? 0.2f : 0.12f;
    Engine::RectTransform& t = symbol->GetGameObject()->Transform();
    // Anchors are shares of the cell. An end point's symbol runs from 0.3 to 0.7, 40% of the
    // cell's width, and one on a stroke from 0.38 to 0.62, 24%. Zero offsets keep it to exactly
    // that area.
    t.anchorMin = {0.5f - half, 0.5f - half};
    t.anchorMax = {0.5f + half, 0.5f + half};
    t.SetOffsetMin({0, 0});
    t.SetOffsetMax({0, 0});
    symbol->SetEnabled(true);
}

// A side facing a blank cell gets the border, any other side the inner line, and a corner piece
// needs both its sides blank. With top and left blank, the cell shows topBorder, leftBorder,
// topLeftCorner, bottomLine and rightLine. The hint is cleared, but line pieces, tint and symbol
// are left alone.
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

// Picks pieces from the directions in which the line leaves the cell. A run with top and right
// shows only cornerTopRight, one with top alone shows unconnectedTop, and a run with no direction
// shows nothing.
void GridCell::SetLineSegment(bool isLineEnd, bool top, bool bottom, bool left, bool right) {
    bool run = !isLineEnd;
    const bool shown[kLinePieceCount] = {
        isLineEnd && !top && !bottom && !left && !right,  // endUnConnected
        isLineEnd && top,                                 // endTop
        isLineEnd && bottom,                              // endBottom
        isLineEnd && left,                                // endLeft
        isLineEnd && right,                               // endRight
        run && top && bottom,                             // straightVertical
        run && left && right,                             // straightHorizontal
        run && top && !bottom && !left && !right,         // unconnectedTop
        run && bottom && !top && !left && !right,         // unconnectedBottom
        run && left && !top && !bottom && !right,         // unconnectedLeft
        run && right && !top && !bottom && !left,         // unconnectedRight
        run && top && left,                               // cornerTopLeft
        run && top && right,                              // cornerTopRight
        run && bottom && left,                            // cornerBottomLeft
        run && bottom && right,                           // cornerBottomRight
    };
    // Hidden pieces are written as well as shown ones, which removes the cell's former shape
    // without a call to ClearLineSegment.
    for (size_t i = 0; i < kLinePieceCount; ++i) {
        ShowLineImage(kFirstLinePiece + i, shown[i]);
    }
}

void GridCell::SetColor(Engine::Color color) {
    // Redraws tint every line cell again in the same colour: skip the writes then.
    if (piecesTinted && color == activeColor) {
        return;
    }
    piecesTinted = true;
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
    // The colour is written at once, even in a draw pass; only showing the tint waits for
    // EndDrawPass.
    placed->color = {placedColor.r, placedColor.g, placedColor.b, placed->color.a};
    ShowLineImage(kPlacedIndex, true);
}

// Works outside the draw pass, so it takes effect at once. ClearLineSegment does not remove the
// hint; Setup does.
void GridCell::SetHint(bool isShownForHint) {
    Show(hint, isShownForHint);
}

// Removes the line, the placed tint and the symbol, but leaves the pieces' colour, so SetColor can
// still skip an unchanged one.
void GridCell::ClearLineSegment() {
    for (size_t i = kFirstLinePiece; i < kFirstLinePiece + kLinePieceCount; ++i) {
        ShowLineImage(i, false);
    }
    ShowLineImage(kPlacedIndex, false);
    if (inDrawPass) {
        passSymbol = {};
    } else {
        ShowSymbol({});
    }
}

// The order is that of ImageFields, and an entry is null where the cell has no such piece.
std::vector<Engine::Image*> GridCell::AllLineSegements() const {
    std::vector<Engine::Image*> pieces;
    pieces.reserve(kLinePieceCount);
    const auto& fields = ImageFields();
    for (size_t i = kFirstLinePiece; i < kFirstLinePiece + kLinePieceCount; ++i) {
        pieces.push_back(this->*fields[i].field);
    }
    return pieces;
}

// Reports what is on screen, so changes still pending in a draw pass are not included. The symbol
// is not listed, as it is not in the table.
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
