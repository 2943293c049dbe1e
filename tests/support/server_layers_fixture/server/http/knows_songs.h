#pragma once

#include "songs/song.h"
