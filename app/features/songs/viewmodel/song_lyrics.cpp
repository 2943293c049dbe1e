/*
 * Loads one song's lyrics by id. The repository's lyrics request goes through authorized with the
 * caller's shared ref, and the outcome becomes either the optional lyrics or an exception.
 */
#include "song_lyrics.h"

#include "features/auth/repositories/authorized.h"
#include "features/songs/repositories/songs_repository.h"

#include <stdexcept>

namespace orvane {

const state::FutureCell<std::optional<QString>, QString> songLyricsProvider{
    QStringLiteral("songLyricsProvider"), state::Lifetime::Dropped,
    [](state::Ref& ref, const QString& songId) -> QCoro::Task<std::optional<QString>> {
      auto songs = ref.read(songsRepositoryProvider);
      auto caller = ref.share();
      // Named, not temporaries inside co_await (GCC 12 destroys those twice).
      std::function<QCoro::Task<Outcome<std::optional<QString>>>(QString)> getLyrics =
          [songs, songId](QString token) { return songs->getLyrics(songId, token); };
      auto request = authorized(*caller, getLyrics);
      const Outcome<std::optional<QString>> lyrics = co_await std::move(request);
      // A failure leaves as a runtime_error carrying the failure's message, while an empty
      // optional counts as success and means the song has no lyrics.
      if (const auto failure = lyrics.failure())
        throw std::runtime_error(failure->message.toStdString());
      co_return lyrics.value();
    }};

}  // namespace orvane
