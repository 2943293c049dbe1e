// The sheets of the player's tool row: sleep timer, sound, queue and lyrics.
#include "features/player/viewmodel/lyrics_view_model.h"
#include "features/player/viewmodel/queue_sheet_model.h"
#include "features/player/viewmodel/sleep_timer_sheet_model.h"
#include "features/remote/viewmodel/sound_sheet_model.h"

#include "core/utils/formatting.h"

#include "support/screen_messages.h"

#include "player_fixture.h"

using namespace orvane;
using namespace orvane::testing;
using namespace std::chrono_literals;

namespace {

// ScreenMessages supplies says, which checks the messages a sheet shows.
struct PlayerSheets : SignedInPlayerFixture, ScreenMessages {
  void play(const QStringList& queueIds, const QString& id)
  {
    queue()->setQueue(songs(queueIds));
    finished(current()->playOrToggle(song(id)));
  }
  template <class Sheet>
  std::unique_ptr<Sheet> open()
  {
    // Each sheet model is attached to the shared container, as a screen would attach it.
    return attachScreen<Sheet>(*container);
  }
};

TEST_F(PlayerSheets, TheSleepTimerSaysWhenItPausesAndTurnsOff)
{
  play({QStringLiteral("A")}, QStringLiteral("A"));
  auto sheet = open<SleepTimerSheetModel>();
  EXPECT_FALSE(sheet->isOn());

  // The time is read before start, so the expected pause time is exactly 30 minutes after it,
  // formatted as a clock time.
  const QDateTime chosenAt = clock->now();
  sheet->start(30);
  EXPECT_EQ(sheet->statusText(), QStringLiteral("Pauses at ") + formatClock(chosenAt.addSecs(30 * 60)));
  sheet->startAfterSong();
  EXPECT_EQ(sheet->statusText(), QStringLiteral("Pauses when this song ends")) << "one setting replaces the other";
  // A 15-minute timer fires once the fake clock moves 15 minutes. It pauses the player and
  // switches itself off.
  sheet->start(15);
  clock->advance(15min);
  EXPECT_FALSE(player->state().playing);
  EXPECT_FALSE(sheet->isOn()) << "no status row after it fired";

  sheet->startAfterSong();
  sheet->turnOff();
  EXPECT_FALSE(sheet->isOn());
  EXPECT_TRUE(sheet->statusText().isEmpty());
}

TEST_F(PlayerSheets, TheSoundSheetDrivesVolumeAndSpeed)
{
  auto sheet = open<SoundSheetModel>();
  EXPECT_EQ(sheet->thisDeviceName(), QStringLiteral("test-desktop"));
  EXPECT_TRUE(sheet->playsHere());
  // Collects the labels of the chips whose selected flag is set. Exactly one should be selected at
  // a time.
  const auto selected = [&] {
    QStringList labels;
    for (const QVariant& chip : sheet->speeds()) {
      if (chip.toMap().value(QStringLiteral("selected")).toBool())
        labels << chip.toMap().value(QStringLiteral("label")).toString();
    }
    return labels;
  };
  QStringList labels;
  for (const QVariant& chip : sheet->speeds())
    labels << chip.toMap().value(QStringLiteral("label")).toString();
  EXPECT_EQ(labels, (QStringList{QStringLiteral("0.75x"), QStringLiteral("1.0x"), QStringLiteral("1.25x"), QStringLiteral("1.5x")}));
  EXPECT_EQ(selected(), QStringList{QStringLiteral("1.0x")});
  sheet->setSpeed(1.5);
  EXPECT_EQ(player->currentSpeed, 1.5);
  EXPECT_EQ(selected(), QStringList{QStringLiteral("1.5x")});

  // Every drag step is pushed straight to the player, but the sheet keeps showing the dragged
  // value until endVolumeDrag. After that it shows the player's 0.9 again.
  sheet->dragVolume(0.4);
  EXPECT_EQ(player->currentVolume, 0.4) << "every movement reaches the player";
  player->currentVolume = 0.9;  // another control moved it meanwhile
  EXPECT_EQ(sheet->volume(), 0.4) << "the thumb stays under the finger while dragged";
  sheet->endVolumeDrag();
  EXPECT_EQ(sheet->volume(), 0.9);
}

TEST_F(PlayerSheets, TheQueueSheetMarksTheCurrentSongAndTapsPlayOrToggle)
{
  auto sheet = open<QueueSheetModel>();
  // With no queue the list model is empty.
  EXPECT_EQ(sheet->songs()->count(), 0) << "the empty text shows";

  play({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("A"));
  ASSERT_EQ(sheet->songs()->count(), 3);
  EXPECT_EQ(sheet->currentId(), QStringLiteral("A"));
  EXPECT_TRUE(sheet->currentPlays());

  // Shuffle does not reorder the list the sheet shows.
  queue()->toggleShuffle();
  EXPECT_EQ(sheet->songs()->songs().at(1).id, QStringLiteral("B")) << "the queue's own order under shuffle";

  // Tapping the row of the song that is playing pauses it. Tapping another row starts that song.
  sheet->playAt(0);
  ASSERT_TRUE(runUntil([&] { return !sheet->currentPlays(); })) << "the current song toggles";
  EXPECT_EQ(currentId(), QStringLiteral("A"));
  sheet->playAt(2);
  ASSERT_TRUE(runUntil([&] { return currentId() == QStringLiteral("C") && sheet->currentPlays(); }));
}

TEST_F(PlayerSheets, LyricsShowTheirStateAndTheEmptyTextByOwner)
{
  struct Case {
    const char* reply;
    bool owner;
    const char* state;
    QString shown;
  };
  // The three cases cover real text, text of only spaces, and null. Spaces count as empty. The
  // empty message differs for the song's owner and for anyone else.
  const std::vector<Case> cases{
      {R"({"lyrics":"Plain words"})", false, "text", QStringLiteral("Plain words")},
      {R"({"lyrics":"  "})", true, "empty", QStringLiteral("No lyrics yet. Add them with Edit in the ⋮ menu.")},
      {R"({"lyrics":null})", false, "empty", QStringLiteral("No lyrics for this song.")},
  };
  for (const Case& c : cases) {
    // Each case scripts its own reply before a fresh sheet asks, and the sheet starts in the
    // loading state.
    peer.script(ScriptedReply::json(200, c.reply));
    SongModel shown = song(QStringLiteral("A"));
    shown.isOwner = c.owner;
    auto sheet = open<LyricsViewModel>();
    sheet->setSong(QVariant::fromValue(shown));
    EXPECT_EQ(sheet->state(), QStringLiteral("loading"));
    ASSERT_TRUE(runUntil([&] { return sheet->state() != QStringLiteral("loading"); }));
    EXPECT_EQ(sheet->state(), QString::fromUtf8(c.state)) << c.reply;
    EXPECT_EQ(sheet->state() == QStringLiteral("text") ? sheet->text() : sheet->emptyText(), c.shown);
    EXPECT_FALSE(sheet->synced());
    sheet.reset();
    flushEvents();  // the lyrics cell of the closed sheet goes
  }
}

TEST_F(PlayerSheets, FailedLyricsOfferRetry)
{
  // A server error puts the sheet in the error state with a message. retry goes back to loading
  // and takes the next scripted reply.
  peer.script(ScriptedReply::json(500, R"({"detail":"Broken"})"));
  auto sheet = open<LyricsViewModel>();
  sheet->setSong(QVariant::fromValue(song(QStringLiteral("A"))));
  ASSERT_TRUE(runUntil([&] { return sheet->state() == QStringLiteral("error"); }));
  EXPECT_FALSE(sheet->errorText().isEmpty());

  peer.script(ScriptedReply::json(200, R"({"lyrics":"Back"})"));
  sheet->retry();
  EXPECT_EQ(sheet->state(), QStringLiteral("loading"));
  ASSERT_TRUE(runUntil([&] { return sheet->state() == QStringLiteral("text"); }));
  EXPECT_EQ(sheet->text(), QStringLiteral("Back"));
}

TEST_F(PlayerSheets, TimedLyricsFollowTheSongAndATapSeeks)
{
  // The three timed lines start at 1 s, 4 s and 9.5 s. No line is current while the song is not
  // playing.
  peer.script(ScriptedReply::json(200, R"({"lyrics":"[00:01.00]First\n[00:04.00]Second\n[00:09.50]Third"})"));
  auto sheet = open<LyricsViewModel>();
  sheet->setSong(QVariant::fromValue(song(QStringLiteral("A"))));
  ASSERT_TRUE(runUntil([&] { return sheet->state() == QStringLiteral("text"); }));
  ASSERT_TRUE(sheet->synced());
  EXPECT_EQ(sheet->lines(), (QStringList{QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")}));
  EXPECT_EQ(sheet->currentLine(), -1);

  // A seek is sent only when the sheet's song is the one playing.
  sheet->seekToLine(1);
  EXPECT_TRUE(player->calls.filter(QStringLiteral("seek")).isEmpty()) << "the song does not play here";

  play({QStringLiteral("A")}, QStringLiteral("A"));
  // 5 s lies between 4 s and 9.5 s, so the second line, index 1, becomes current.
  player->currentPosition = 5s;
  Q_EMIT player->positionChanged();
  ASSERT_TRUE(runUntil([&] { return sheet->currentLine() == 1; }));
  sheet->seekToLine(2);
  // seekToLine seeks to the line's start in milliseconds: 9.5 s gives seek 9500.
  EXPECT_EQ(player->calls.last(), QStringLiteral("seek 9500"));
  ASSERT_TRUE(runUntil([&] { return sheet->currentLine() == 2; }));

  // Timed lines cannot be selected as text; their words can still be copied.
  sheet->copyLyrics();
  EXPECT_EQ(clipboard->text, QStringLiteral("First\nSecond\nThird"));
  EXPECT_TRUE(says(QStringLiteral("Lyrics copied")));
}

}  // namespace
