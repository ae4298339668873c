// One board cell as the player sees it: a stack of images (background, frame, block, placed tint,
// hint mark and fifteen line pieces), each an Engine::Image on a child object named after its
// field, shown or hidden through the image's enabled flag; and apart from those, the optional
// line symbol (a glyph that tells lines apart without their colour).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math_types.h"
#include "engine/scene.h"
#include "engine/ui/image.h"

namespace Tavik::Lintra {

class GridCell : public Engine::Component {
  public:
    // The images in declaration order; a null entry means the template has no such image.
    Engine::Image* background = nullptr;
    Engine::Image* block = nullptr;
    Engine::Image* placed = nullptr;
    Engine::Image* hint = nullptr;
    Engine::Image* endUnConnected = nullptr;
    Engine::Image* endTop = nullptr;
    Engine::Image* endBottom = nullptr;
    Engine::Image* endLeft = nullptr;
    Engine::Image* endRight = nullptr;
    Engine::Image* straightVertical = nullptr;
    Engine::Image* straightHorizontal = nullptr;
    Engine::Image* unconnectedTop = nullptr;
    Engine::Image* unconnectedBottom = nullptr;
    Engine::Image* unconnectedLeft = nullptr;
    Engine::Image* unconnectedRight = nullptr;
    Engine::Image* cornerTopLeft = nullptr;
    Engine::Image* cornerTopRight = nullptr;
    Engine::Image* cornerBottomLeft = nullptr;
    Engine::Image* cornerBottomRight = nullptr;
    Engine::Image* topLine = nullptr;
    Engine::Image* bottomLine = nullptr;
    Engine::Image* leftLine = nullptr;
    Engine::Image* rightLine = nullptr;
    Engine::Image* topBorder = nullptr;
    Engine::Image* bottomBorder = nullptr;
    Engine::Image* leftBorder = nullptr;
    Engine::Image* rightBorder = nullptr;
    Engine::Image* topLeftCorner = nullptr;
    Engine::Image* topRightCorner = nullptr;
    Engine::Image* bottomLeftCorner = nullptr;
    Engine::Image* bottomRightCorner = nullptr;

    // The line symbol: sprite "cell/glyph<k>" on the child "symbol", sized by its anchors;
    // outside ImageFields, so the cell's image vocabulary is unchanged. Null without one.
    Engine::Image* symbol = nullptr;
    // Glyphs there are (symbols repeat after this many lines).
    static constexpr int32_t kGlyphCount = 16;

    // The colour last applied by SetColor.
    Engine::Color activeColor = Engine::Color::White();

    struct ImageField {
        const char* name;
        Engine::Image* GridCell::*field;
    };
    static constexpr size_t kImageCount = 31;
    // Every image field with its name (also the child object's name), in declaration order.
    static const std::array<ImageField, kImageCount>& ImageFields();

    // A template of a cell `size` units square whose children carry every image, hidden, with
    // sprite ids "cell/<name>", and the symbol; `placedAlpha` is the strength of the placed
    // tint. The outline lies outside the cell's rect (bands `kOutlineDepth` of the cell deep,
    // rounded where they turn), so edge cells are as wide as inner ones and nothing drawn in a
    // cell is covered by the board's frame.
    static Engine::Template MakeTemplate(float size = 100, float placedAlpha = 0.35f);
    static constexpr float kOutlineDepth = 0.07f;

    // Fills every image field from the child object of the same name (left null when missing).
    void BindImages();

    // The cell's rectangle, used by the board for size, scale and position.
    Engine::RectTransform& RectT() const { return Transform(); }

    // The frame: background, block, hint hidden, borders, dividers and outline corners. A side's
    // flag is true at the board's edge and next to a blank cell. Other images are left alone.
    void Setup(bool isBlank, bool isBlock, bool topBlank, bool bottomBlank, bool leftBlank,
               bool rightBlank);
    // Sets all fifteen line pieces: an end piece (isLineEnd) or a run piece joining the named
    // sides.
    void SetLineSegment(bool isLineEnd, bool top, bool bottom, bool left, bool right);
    // Tints every line piece with `color` and remembers it as activeColor.
    void SetColor(Engine::Color color);
    // Shows the placed tint in placedColor's red, green and blue, keeping the tint's own alpha.
    void SetPlaced(Engine::Color placedColor);
    void SetHint(bool isShownForHint);
    // Hides the fifteen line pieces, the placed tint and the symbol; hint, background, block and
    // frame stay.
    void ClearLineSegment();
    // Shows glyph `glyph` (taken modulo kGlyphCount): `onEndPoint` large over an end point's
    // disc, otherwise small on a stroke. Follows the draw pass like the line pieces.
    void SetSymbol(int32_t glyph, bool onEndPoint);

    // Between BeginDrawPass and EndDrawPass the line pieces and the placed tint only record what
    // they should show; EndDrawPass then shows or hides just the images whose state changed.
    // A redraw that clears every cell and lays every line again thus leaves unchanged images
    // alone. Colours are applied at once. BeginDrawPass reads the pieces' and the tint's enabled
    // flags back, so one toggled from elsewhere is put right by the pass.
    void BeginDrawPass();
    void EndDrawPass();

    // The fifteen line pieces in their fixed order (null entries where the template lacks one).
    std::vector<Engine::Image*> AllLineSegements() const;
    // Names of the images now shown (enabled and active), in declaration order.
    std::vector<std::string> ShownImageNames() const;

  protected:
    void Awake() override;

  private:
    static constexpr size_t kPlacedIndex = 2;
    static constexpr size_t kHintIndex = 3;
    static constexpr size_t kFirstLinePiece = 4;
    static constexpr size_t kLinePieceCount = 15;
    static void Show(Engine::Image* image, bool shown);
    // Shows or hides the image of ImageFields()[index], or records it during a draw pass.
    void ShowLineImage(size_t index, bool shown);

    static constexpr uint32_t kPassImages = ((1u << (kFirstLinePiece + kLinePieceCount)) - 1) &
                                            ~((1u << kPlacedIndex) - 1) & ~(1u << kHintIndex);
    bool inDrawPass = false;
    // Bit i stands for ImageFields()[i]: shown now, and to be shown at the end of the pass.
    uint32_t shownMask = 0;
    uint32_t passShown = 0;
    // Whether SetColor has tinted the line pieces yet (until then their colour is the template's).
    bool piecesTinted = false;
    // The symbol shown (-1: none) and its size, and what the running pass asks for.
    struct SymbolState {
        int32_t glyph = -1;
        bool onEndPoint = false;
        friend bool operator==(const SymbolState&, const SymbolState&) = default;
    };
    void ShowSymbol(SymbolState state);
    SymbolState shownSymbol;
    SymbolState passSymbol;
};

}  // namespace Tavik::Lintra
