#pragma once

#include "http/router.h"
#include "songs/song_store.h"
