// Trimming the texts the windows and the settings store keep.
#include "services/Text.h"

#include <gtest/gtest.h>
#include <utility>

using services::trimControlsAndSpaces;

TEST(TrimControlsAndSpaces, RemovesCodesUpTo32AtBothEndsOnly) {
    const std::pair<QString, QString> cases[] = {
        {"   mot  ", "mot"},
        {"\t\x01 deux  mots \r\n\x1f", "deux  mots"},
        {"      ", ""},
        {"", ""},
        // A no-break space has code 160: it stays.
        {QString::fromUtf8("\u00a0x\u00a0"), QString::fromUtf8("\u00a0x\u00a0")},
        {"!x!", "!x!"},
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(trimControlsAndSpaces(text), trimmed) << text.toStdString();
}
