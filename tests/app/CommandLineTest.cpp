#include <gtest/gtest.h>
#include "app/CommandLine.h"
TEST(CommandLine, Smoke) { EXPECT_TRUE(td::ParseCommandLine({}).options.has_value()); }
