#include "board_generator.h"
