// The game's look in one place: a calm dark theme and the 16 line colours (docs/theme.md tells
// how the line palette was chosen; tools/palette/choose_line_palette.py reproduces it).
#pragma once

#include <array>
#include <cstdint>

#include "engine/math_types.h"

namespace Orbelle {

// An opaque colour from 0xRRGGBB.
constexpr Engine::Color Hex(uint32_t rgb, float alpha = 1) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255,
            static_cast<float>((rgb >> 8) & 0xFF) / 255, static_cast<float>(rgb & 0xFF) / 255,
            alpha};
}

struct Theme {
    // Behind everything, also the letterbox bars.
    static constexpr Engine::Color kBackground = Hex(0x12161F);
    // Cards, popups and list rows; the raised tone for buttons on them.
    static constexpr Engine::Color kPanel = Hex(0x1C2230);
    static constexpr Engine::Color kPanelRaised = Hex(0x273044);
    // Dims what lies behind a popup.
    static constexpr Engine::Color kScrim = Hex(0x07090D, 0.72f);
    static constexpr Engine::Color kText = Hex(0xE8ECF4);
    static constexpr Engine::Color kTextMuted = Hex(0x98A2B8);
    // Primary buttons, progress and selection.
    static constexpr Engine::Color kAccent = Hex(0x7AA2F7);
    // Stars, rewards and completion.
    static constexpr Engine::Color kAccentWarm = Hex(0xF2C46D);
    // Diamonds: the wallet's balance and awards.
    static constexpr Engine::Color kDiamond = Hex(0x8FE3F7);
    static constexpr Engine::Color kLocked = Hex(0x4A5368);
    // Multiplied into a button that is not interactable: it fades towards the background.
    static constexpr Engine::Color kDisabledTint = Hex(0xFFFFFF, 0.35f);
    // The board: cell floor, hairline dividers, the outline and blocked cells.
    static constexpr Engine::Color kBoardCell = Hex(0x1A1F2B);
    static constexpr Engine::Color kBoardDivider = Hex(0x2A3142);
    static constexpr Engine::Color kBoardBorder = Hex(0x46506A);
    static constexpr Engine::Color kBoardBlock = Hex(0x0C0F15);
    // The hint ring.
    static constexpr Engine::Color kHint = Hex(0xFFFFFF, 0.85f);
    // The line symbols, dark over every line colour.
    static constexpr Engine::Color kSymbol = Hex(0x0C0F15, 0.8f);

    // Line colours in order of use: the first ones are the most distinct from each other, so
    // boards with few lines get the clearest colours. Every pair stays at least dE76 16 apart
    // for normal vision, protanopia, deuteranopia and tritanopia.
    static constexpr std::array<Engine::Color, 16> kLineColors = {
        Hex(0x56B4E9), Hex(0xD99926), Hex(0x808C59), Hex(0xF2D9D9), Hex(0x7373FF), Hex(0x99F273),
        Hex(0xCC59B2), Hex(0x00FFA6), Hex(0xCCD9FF), Hex(0xA68033), Hex(0xF2CC26), Hex(0x8CBF99),
        Hex(0xCCA6BF), Hex(0xB2BF73), Hex(0x409980), Hex(0x8C80E6),
    };
};

}  // namespace Orbelle
