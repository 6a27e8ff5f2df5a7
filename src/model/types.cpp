#include "model/types.h"
