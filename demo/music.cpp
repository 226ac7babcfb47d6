#include "music.h"

void audioinit() {}
