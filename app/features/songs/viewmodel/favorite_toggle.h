#pragma once

#include "features/songs/model/song_model.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace orvane {

class Favorites;
class ViewModel;

// A heart pressed on a screen: the mark changes at once; a failure is said on that screen while
// it still exists.
QCoro::Task<> toggleFavoriteOn(ViewModel& screen, std::shared_ptr<Favorites> favorites, SongModel song);

}  // namespace orvane
