#pragma once
#include "keys/keys.h"
#include "text/words.h"
