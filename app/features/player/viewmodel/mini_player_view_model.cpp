/*
 * A view model for the mini player. It reads the current song, favourites, saved copies and player
 * state from their providers, and groups the change notifications into three signals: song, player
 * and progress. Each of these drives its own set of properties. The text and track colours come
 * from the song's colour through isLightColor(). The actions delegate to the current-song and
 * favourites holders and to the router.
 */
#include "mini_player_view_model.h"

#include "shown_position.h"

#include "current_song.h"
#include "player_streams.h"
#include "saved_copies.h"

#include "features/songs/viewmodel/favorite_toggle.h"
#include "features/songs/viewmodel/favorites.h"

#include "core/router/app_router_provider.h"

namespace orvane {

bool isLightColor(const QColor& color)
{
  // Relative luminance of sRGB, the usual estimate of how bright a colour looks.
  const auto linear = [](double channel) {
    // Each sRGB channel in 0..1 is turned into linear light before weighting.
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const double luminance =
      0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
  // Pure red gives 0.2126, so it is light and gets dark text. Mid grey at 0.5 gives about 0.214,
  // so it is also light. Black gives 0, so it gets white.
  return luminance > 0.179;
}

void MiniPlayerViewModel::onAttached()
{
  cells().watch(currentSongProvider, [this] { Q_EMIT songChanged(); });
  cells().watch(favoritesProvider, [this] { Q_EMIT songChanged(); });
  // A saved copy can change the cover, so it re-reads the song properties too.
  cells().read(savedCopiesProvider)->listen(cells(), [this] { Q_EMIT songChanged(); });
  cells().watch(playerStateProvider, [this] { Q_EMIT playerChanged(); });
  // Position and duration each drive only the progress bar.
  cells().watch(playerPositionProvider, [this] { Q_EMIT progressChanged(); });
  cells().watch(playerDurationProvider, [this] { Q_EMIT progressChanged(); });
}

bool MiniPlayerViewModel::shown() { return cells().read(currentSongProvider).has_value(); }

QString MiniPlayerViewModel::songName()
{
  const auto song = cells().read(currentSongProvider);
  return song ? song->songName : QString();
}

QString MiniPlayerViewModel::artist()
{
  const auto song = cells().read(currentSongProvider);
  return song ? song->artist : QString();
}

QUrl MiniPlayerViewModel::thumbnailUrl()
{
  const auto song = cells().read(currentSongProvider);
  // The cover comes from the saved copies, which may have one for the song.
  return song ? cells().read(savedCopiesProvider)->coverFor(cells(), *song) : QUrl();
}

QColor MiniPlayerViewModel::songColor()
{
  const auto song = cells().read(currentSongProvider);
  // With no song the colour is transparent black. Its luminance is 0, so the foreground is white.
  return song ? song->color : QColor(Qt::transparent);
}

QColor MiniPlayerViewModel::foreground() { return isLightColor(songColor()) ? QColor(0x12, 0x12, 0x12) : QColor(Qt::white); }

QColor MiniPlayerViewModel::artistColor() { return isLightColor(songColor()) ? QColor(0x42, 0x42, 0x42) : QColor(0xBD, 0xBD, 0xBD); }

QColor MiniPlayerViewModel::trackColor()
{
  return isLightColor(songColor()) ? QColor(0, 0, 0, 0x33) : QColor(255, 255, 255, 0x33);
}

bool MiniPlayerViewModel::isFavorite()
{
  const auto song = cells().read(currentSongProvider);
  return song && cells().readHolder(favoritesProvider)->isFavorite(*song);
}

bool MiniPlayerViewModel::playing()
{
  const auto player = cells().read(playerStateProvider).valueOrNone();
  // "Playing" means sound is actually coming out, not only that play was asked for.
  return player && player->sounds();
}

bool MiniPlayerViewModel::waiting()
{
  // Unlike the player screen, the spinner here shows only once the player is also set to play.
  const auto player = cells().read(playerStateProvider).valueOrNone();
  return player && player->playing && player->busy();
}

double MiniPlayerViewModel::progress()
{
  const Milliseconds position =
      shownPosition(cells().read(playerPositionProvider).valueOrNone().value_or(Milliseconds(0)));
  // The duration arrives as an optional inside an optional. Both levels are flattened to "none".
  const auto duration = cells().read(playerDurationProvider).valueOrNone().value_or(std::nullopt);
  // An unknown or zero duration shows no progress, which also avoids dividing by zero. For
  // example, 90000 ms of 180000 ms gives 0.5.
  if (!duration || duration->count() < 1)
    return 0.0;
  return std::clamp(double(position.count()) / double(duration->count()), 0.0, 1.0);
}

void MiniPlayerViewModel::togglePlay() { cells().readHolder(currentSongProvider)->togglePlay(); }

void MiniPlayerViewModel::toggleFavorite()
{
  // Both actions do nothing while there is no current song.
  if (const auto song = cells().read(currentSongProvider))
    toggleFavoriteOn(*this, cells().readHolder(favoritesProvider), *song);
}

void MiniPlayerViewModel::openPlayer()
{
  if (const auto song = cells().read(currentSongProvider))
    cells().read(appRouterProvider)->push(QStringLiteral("/player"), QVariant::fromValue(*song));
}

}  // namespace orvane
