// This device's sound output: the sound sheet's list, the choice kept in the preferences, and the
// system default while the chosen output is missing.
#include "features/player/viewmodel/sound_output.h"
#include "features/remote/viewmodel/sound_sheet_model.h"
#include "features/songs/repositories/songs_local_repository.h"

#include "support/screen_messages.h"

#include "player_fixture.h"

#include <QSignalSpy>

using namespace orvane;
using namespace orvane::testing;

namespace {

// The preferences key for the chosen output's name; the tests read it straight from the fixture's
// preference store.
const QString keptKey = SongsLocalRepository::soundOutputKey;
// The title carries markup, and the rows check below shows it is passed through as given.
const AudioOutput speakers{QStringLiteral("pulse/speakers"), QStringLiteral("Built-in <b>Audio</b>")};
const AudioOutput headphones{QStringLiteral("pulse/headphones"), QStringLiteral("USB Headphones")};

// The fallback messages, as the shell shows them.
struct ReportsMessages {
  // Each playback error message, in arrival order; the fallback test counts entries to tell one
  // loss from two.
  QStringList reported;
  std::unique_ptr<state::Consumer> screen;

  void listenTo(state::Container& container)
  {
    screen = std::make_unique<state::Consumer>(container);
    // Only a present next error is recorded, so an error being cleared adds no entry.
    screen->listen(playbackErrorProvider, [this](const auto&, const std::optional<PlaybackError>& next) {
      if (next)
        reported << next->message;
    });
    // Watched with an empty callback, so the output provider has a consumer even in the fixture
    // that opens no sheet.
    screen->watch(soundOutputProvider, [] {});
  }
};

struct SoundOutputSheet : PlayerFixture, ScreenMessages, ReportsMessages {
  std::unique_ptr<SoundSheetModel> sheet;

  void SetUp() override
  {
    PlayerFixture::SetUp();
    listenTo(*container);
    sheet = attachScreen<SoundSheetModel>(*container);
  }
  void TearDown() override
  {
    // The sheet and the consumer are dropped before the fixture's teardown, because both were
    // built on its container.
    sheet.reset();
    screen.reset();
    PlayerFixture::TearDown();
  }

  // Each row as "title [name]", the selected one marked with "*".
  QStringList rows()
  {
    QStringList shown;
    // For example, the default row has an empty name, so when selected it prints as "System
    // default []*".
    for (const QVariant& row : sheet->soundOutputs()) {
      const QVariantMap map = row.toMap();
      shown << map.value(QStringLiteral("title")).toString() + QStringLiteral(" [") +
                   map.value(QStringLiteral("name")).toString() + u']' +
                   (map.value(QStringLiteral("selected")).toBool() ? QStringLiteral("*") : QString());
    }
    return shown;
  }
};

TEST_F(SoundOutputSheet, ListsTheOutputsAndTheChoiceReachesThePlayerAndIsKept)
{
  // Before any outputs are offered, only the selected system default row shows, and a note
  // explains the empty list.
  EXPECT_EQ(rows(), QStringList{QStringLiteral("System default []*")});
  EXPECT_FALSE(sheet->outputsNote().isEmpty()) << "nothing listed yet";

  QSignalSpy changed(sheet.get(), &SoundSheetModel::soundOutputChanged);
  player->offerOutputs({speakers, headphones});
  // At least once rather than exactly once, since offering outputs may emit the signal more than
  // once.
  EXPECT_GE(changed.count(), 1);
  EXPECT_EQ(rows(), (QStringList{QStringLiteral("System default []*"), QStringLiteral("Built-in <b>Audio</b> [pulse/speakers]"),
                                 QStringLiteral("USB Headphones [pulse/headphones]")}));
  EXPECT_TRUE(sheet->outputsNote().isEmpty());

  sheet->chooseSoundOutput(headphones.name);
  EXPECT_EQ(player->output, headphones.name);
  EXPECT_EQ(preferences.values.value(keptKey), headphones.name);
  EXPECT_EQ(rows().filter(QStringLiteral("*")), QStringList{QStringLiteral("USB Headphones [pulse/headphones]*")});

  // An empty name picks the system default, both in the player and in the kept preference.
  sheet->chooseSoundOutput({});
  EXPECT_EQ(player->output, QString());
  EXPECT_EQ(preferences.values.value(keptKey), QString());
  EXPECT_TRUE(reported.isEmpty());
}

TEST_F(SoundOutputSheet, AMissingOutputFallsBackWithOneMessagePerLossAndIsUsedAgainWhenItReturns)
{
  player->offerOutputs({speakers, headphones});
  sheet->chooseSoundOutput(headphones.name);

  // The headphones leave the list, so the player falls back to the default with one message, and
  // the kept choice stays.
  player->offerOutputs({speakers});
  EXPECT_EQ(player->output, QString());
  EXPECT_EQ(reported, QStringList{SoundOutput::fellBack});
  EXPECT_EQ(rows().filter(QStringLiteral("*")), QStringList{QStringLiteral("System default []*")});
  EXPECT_EQ(preferences.values.value(keptKey), headphones.name) << "kept for when it returns";

  // A different list that still lacks the headphones counts as the same loss and reports nothing
  // new.
  player->offerOutputs({speakers, AudioOutput{QStringLiteral("pulse/hdmi"), QStringLiteral("HDMI")}});
  EXPECT_EQ(reported.size(), 1) << "still the same loss";

  player->offerOutputs({speakers, headphones});
  EXPECT_EQ(player->output, headphones.name);
  EXPECT_EQ(rows().filter(QStringLiteral("*")), QStringList{QStringLiteral("USB Headphones [pulse/headphones]*")});

  // The headphones came back and were used again, so losing them now counts as a second loss.
  player->offerOutputs({speakers});
  EXPECT_EQ(reported, (QStringList{SoundOutput::fellBack, SoundOutput::fellBack})) << "a new loss";
  player->offerOutputs({});
  EXPECT_EQ(player->output, headphones.name) << "with no list the choice cannot be judged missing";
}

TEST_F(SoundOutputSheet, AChoiceThatCannotBeSavedStillHoldsForThisRun)
{
  player->offerOutputs({speakers, headphones});
  // With writes failing, the choice still reaches the player, and only a log line records that it
  // could not be saved.
  preferences.failWrites = true;
  sheet->chooseSoundOutput(speakers.name);
  EXPECT_EQ(player->output, speakers.name);
  EXPECT_EQ(log.lines.filter(QStringLiteral("sound output")), QStringList{QStringLiteral("Could not remember the sound output: disk full")});
}

// One start-up case: what the preferences hold before start, what the player gets before and after
// the output list arrives, and whether a fallback message or a log line is expected.
struct KeptCase {
  const char* name;
  QVariant kept;            // invalid: nothing kept
  QString beforeTheList;    // given to the player while its outputs are not known yet
  QString afterTheList;     // once they are: speakers and headphones
  bool fallsBack;
  bool logged;
};

// Lets gtest print the case's name in failure messages instead of its raw bytes.
void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.name; }

struct KeptSoundOutput : AccountFixture, ReportsMessages, ::testing::WithParamInterface<KeptCase> {
  void SetUp() override
  {
    AccountFixture::SetUp();
    // An invalid value writes no key at all, unlike "TheDefault", which stores an empty string.
    if (GetParam().kept.isValid())
      preferences.values.insert(keptKey, GetParam().kept);
    // The kept value goes in before startApp, so the read made at start sees it.
    startApp();
    listenTo(*container);
  }
  void TearDown() override
  {
    screen.reset();
    AccountFixture::TearDown();
  }
};

TEST_P(KeptSoundOutput, ReachesThePlayerAtStartOrTheDefaultPlays)
{
  EXPECT_EQ(player->output, GetParam().beforeTheList);
  player->offerOutputs({speakers, headphones});
  EXPECT_EQ(player->output, GetParam().afterTheList);
  EXPECT_EQ(reported, GetParam().fallsBack ? QStringList{SoundOutput::fellBack} : QStringList());
  const QStringList logged = log.lines.filter(QStringLiteral("sound output"));
  EXPECT_EQ(logged, GetParam().logged ? QStringList{QStringLiteral("The kept sound output does not read, so the system "
                                                                   "default plays: it is not text")}
                                      : QStringList());
  EXPECT_EQ(preferences.values.value(keptKey), GetParam().kept) << "a value that does not read is left for its writer";
}

// For example, "AGoneOutput" hands the gone name to the player until the list arrives; the list
// lacks it, so the default plays with one message. "NoText" and "AList" are not strings, so the
// default plays from the start, a log line says so, and the stored value stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptSoundOutput,
    ::testing::Values(KeptCase{"NothingKept", {}, {}, {}, false, false},
                      KeptCase{"TheDefault", QString(), {}, {}, false, false},
                      KeptCase{"APresentOutput", headphones.name, headphones.name, headphones.name, false, false},
                      KeptCase{"AGoneOutput", QStringLiteral("pulse/gone"), QStringLiteral("pulse/gone"), {}, true, false},
                      KeptCase{"NoText", QVariant(5), {}, {}, false, true},
                      KeptCase{"AList", QStringList{headphones.name}, {}, {}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
