#pragma once
// Planted: angle brackets do not dodge the rule.
#include <screen/screen.h>
