// figure_test.cpp -- the figure player, the derivations and the two patterns
// every part shares.

#include <gtest/gtest.h>

#include "patterns/fs_form.h"
#include "support/tape.h"

TEST(Figure, Placeholder) { SUCCEED(); }
