// Planted: the ground floor reaching up.
#include "keys/queue.h"
