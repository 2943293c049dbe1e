#pragma once

#include "features/songs/model/song_model.h"

#include "features/player/viewmodel/current_song.h"
