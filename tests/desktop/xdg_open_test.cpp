// Opening the browser: a text that would read as an option of xdg-open is never handed to it.
#include "platform/desktop/xdg_open.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(XdgOpenTest, WhatIsNoUrlIsRefusedBeforeAnythingRuns) {
    for (const std::string& text : {std::string(), std::string("-h"), std::string("--manual")}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(Engine::OpenWithXdgOpen(text, &error));
        EXPECT_EQ(error, "not a URL: " + text);
    }
}

}  // namespace
