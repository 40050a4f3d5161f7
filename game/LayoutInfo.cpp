// LayoutInfo is a plain record; its reader is the LayoutManager.
#include "game/LayoutInfo.h"
