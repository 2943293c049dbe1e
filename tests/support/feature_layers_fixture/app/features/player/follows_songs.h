#pragma once

#include "features/songs/model/song_model.h"
