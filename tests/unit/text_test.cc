#include <gtest/gtest.h>

#include "door/text.h"

TEST(TextToInt, Placeholder) { EXPECT_TRUE(TextToInt("12").ok); }
