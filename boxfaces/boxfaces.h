#pragma once

// The whole program: returns its exit status.
int boxfaces();
