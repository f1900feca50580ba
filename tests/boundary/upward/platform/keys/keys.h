#pragma once
#include "text/words.h"
