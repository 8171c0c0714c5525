#include "core/rules/one_time_fixes.h"

#include <gtest/gtest.h>

int dummy_one_time_fixes = 0;
