// The equaliser of the sound sheet, its setting kept on this device and what reaches the player.
#include "features/player/viewmodel/equaliser_model.h"
#include "features/player/viewmodel/equaliser_setting.h"
#include "features/songs/repositories/songs_local_repository.h"

#include "support/screen_messages.h"

#include "player_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace orvane;
using namespace orvane::testing;

namespace {

// The preferences key that every test here seeds and reads back.
const QString key = SongsLocalRepository::equaliserKey;

// Builds a kept setting: preamp -3.5 dB and one peak filter at 1000 Hz, +6 dB, Q 1.0, switched on
// or off as asked.
QJsonObject peakAt1k(bool on)
{
  return QJsonObject{{QStringLiteral("on"), on},
                     {QStringLiteral("preamp_db"), -3.5},
                     {QStringLiteral("filters"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("peak")},
                                                                        {QStringLiteral("freq_hz"), 1000},
                                                                        {QStringLiteral("gain_db"), 6},
                                                                        {QStringLiteral("q"), 1.0}}}}};
}

struct KeptCase {
  const char* name;
  QVariant kept;  // invalid: nothing kept
  // The equalisation the player should hold after start; nullopt means none reaches it.
  std::optional<Equalisation> played;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.name; }

struct KeptEqualiser : PlayerFixture, ::testing::WithParamInterface<KeptCase> {
  // The kept value is seeded before startApp so that the app reads it when it starts. A consumer
  // then keeps watching currentSongProvider for the rest of the test.
  void SetUp() override
  {
    AccountFixture::SetUp();
    if (GetParam().kept.isValid())
      preferences.values.insert(key, GetParam().kept);
    startApp();
    shell = std::make_unique<state::Consumer>(*container);
    shell->watch(currentSongProvider, [] {});
  }
};

TEST_P(KeptEqualiser, ReachesThePlayerOrIsOff)
{
  // Only the On case reaches the player. Off, a plain number, JSON text in place of a map, and a
  // filter of unknown type all leave the player without equalisation, and in every case the kept
  // value stays as it was.
  EXPECT_EQ(player->equalisation, GetParam().played);
  EXPECT_EQ(preferences.values.value(key), GetParam().kept) << "a value that does not read is left for its writer";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptEqualiser,
    ::testing::Values(
        KeptCase{"NothingKept", {}, std::nullopt},
        KeptCase{"On", peakAt1k(true).toVariantMap(), Equalisation{-3.5, {{EqualiserFilter::Type::Peak, 1000, 6, 1.0}}}},
        KeptCase{"Off", peakAt1k(false).toVariantMap(), std::nullopt},
        KeptCase{"NoObject", QVariant(5), std::nullopt},
        KeptCase{"TextOfAnObject", QString::fromUtf8(QJsonDocument(peakAt1k(true)).toJson()), std::nullopt},
        KeptCase{"AFilterOfNoKnownType",
                 [] {
                   QJsonObject json = peakAt1k(true);
                   json.insert(QStringLiteral("filters"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("notch")}}});
                   return json.toVariantMap();
                 }(),
                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Attaches an EqualiserModel to the signed-in app; TearDown releases the sheet before the fixture
// tears down.
struct EqualiserSheet : SignedInPlayerFixture, ScreenMessages {
  std::unique_ptr<EqualiserModel> sheet;

  void SetUp() override
  {
    SignedInPlayerFixture::SetUp();
    sheet = attachScreen<EqualiserModel>(*container);
  }
  void TearDown() override
  {
    sheet.reset();
    SignedInPlayerFixture::TearDown();
  }

  // Names of the presets whose map has selected set to true.
  QStringList selectedPresets()
  {
    QStringList names;
    for (const QVariant& preset : sheet->presets()) {
      if (preset.toMap().value(QStringLiteral("selected")).toBool())
        names << preset.toMap().value(QStringLiteral("name")).toString();
    }
    return names;
  }
  // An absent or non-map value reads as an empty object.
  QJsonObject kept() const { return QJsonObject::fromVariantMap(preferences.values.value(key).toMap()); }
};

// Choosing a preset while the equaliser is off changes nothing that is heard. Turning it on sends
// ten filters, the first at +6 dB, with an automatic preamp of -6 dB or lower that is kept as
// null. A band set by hand deselects every preset, and a hand-set preamp of -2.04 is kept and
// played as -2.0.
TEST_F(EqualiserSheet, BandsPresetsAndThePreampReachThePlayerAndAreKept)
{
  EXPECT_FALSE(sheet->on());
  EXPECT_EQ(selectedPresets(), QStringList{QStringLiteral("Flat")});
  sheet->choosePreset(QStringLiteral("Bass boost"));
  EXPECT_FALSE(player->equalisation) << "set while off, heard only once on";

  sheet->setOn(true);
  ASSERT_TRUE(player->equalisation);
  EXPECT_EQ(player->equalisation->filters.size(), 10);
  EXPECT_EQ(player->equalisation->filters.first().gainDb, 6);
  EXPECT_EQ(selectedPresets(), QStringList{QStringLiteral("Bass boost")});
  EXPECT_TRUE(sheet->automaticPreamp());
  EXPECT_LE(sheet->preamp(), -6.0) << "a boost never clips";
  EXPECT_EQ(player->equalisation->preampDb, sheet->preamp());
  EXPECT_TRUE(kept().value(QStringLiteral("preamp_db")).isNull());

  sheet->setBand(9, 3);
  EXPECT_TRUE(selectedPresets().isEmpty()) << "no preset matches bands set by hand";
  EXPECT_EQ(player->equalisation->filters.last().gainDb, 3);
  sheet->setPreamp(-2.04);
  EXPECT_EQ(kept().value(QStringLiteral("preamp_db")).toDouble(), -2.0);
  EXPECT_EQ(player->equalisation->preampDb, -2.0) << "a preamp set by hand may leave headroom to the user";
  sheet->useAutomaticPreamp();
  EXPECT_TRUE(sheet->automaticPreamp());

  const EqualiserSettings read = EqualiserSettings::fromJson(kept());
  EXPECT_EQ(read, container->read(equaliserSettingProvider)) << "kept as it is shown";
}

// Calls with the drag flag set reach the player at once but write nothing. keepDragged then saves
// what is shown, and a failed write there neither throws nor undoes the sound.
TEST_F(EqualiserSheet, ADragIsHeardAtEveryStepAndKeptWhenLetGo)
{
  sheet->setOn(true);
  const QJsonObject before = kept();
  for (const double gain : {1.0, 2.5, 4.0}) {
    sheet->setBand(2, gain, true);
    EXPECT_EQ(player->equalisation->filters[2].gainDb, gain);
  }
  sheet->setPreamp(-8, true);
  EXPECT_EQ(player->equalisation->preampDb, -8);
  EXPECT_EQ(kept(), before) << "nothing is saved during the drag";

  sheet->keepDragged();
  EXPECT_EQ(EqualiserSettings::fromJson(kept()), container->read(equaliserSettingProvider));
  EXPECT_EQ(kept().value(QStringLiteral("preamp_db")).toDouble(), -8);

  preferences.failWrites = true;
  sheet->setBand(2, 6, true);
  EXPECT_NO_THROW(sheet->keepDragged()) << "a save that fails keeps the sound as set";
  EXPECT_EQ(player->equalisation->filters[2].gainDb, 6);
}

TEST_F(EqualiserSheet, AnImportedCorrectionReplacesTheBandsAndABadFileChangesNothing)
{
  QTemporaryDir folder;
  // Writes the text to a temporary file, makes that file the chooser's pick, and imports it.
  const auto importText = [&](const QByteArray& text) {
    const QString path = folder.filePath(QStringLiteral("correction.txt"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    fileChooser->chosen = path;
    sheet->importCorrection();
  };
  sheet->setOn(true);
  const EqualiserSettings before = container->read(equaliserSettingProvider);

  // The third line uses an unknown filter type, so the whole import is refused and the setting
  // stays as it was.
  importText("Preamp: -4 dB\nFilter 1: ON PK Fc 105 Hz Gain 2.8 dB Q 0.70\nFilter 2: ON XX Fc 1 Hz\n");
  EXPECT_TRUE(says(QStringLiteral(
      "Line 3 is not a filter or preamp this equaliser can use: Filter 2: ON XX Fc 1 Hz")));
  EXPECT_EQ(container->read(equaliserSettingProvider), before);

  // Two readable filters replace the ten bands. The sheet then shows no bands, a correction note
  // and no selected preset, and the player gets a -4 dB preamp with the high shelf as its last
  // filter.
  importText("Preamp: -4 dB\nFilter 1: ON PK Fc 105 Hz Gain 2.8 dB Q 0.70\nFilter 2: ON HSC Fc 8000 Hz Gain -3 dB Q 0.71\n");
  EXPECT_TRUE(says(QStringLiteral("Correction imported: 2 filters.")));
  EXPECT_TRUE(sheet->bands().isEmpty());
  EXPECT_FALSE(sheet->correctionNote().isEmpty());
  EXPECT_TRUE(selectedPresets().isEmpty());
  ASSERT_TRUE(player->equalisation);
  EXPECT_EQ(player->equalisation->preampDb, -4);
  EXPECT_EQ(player->equalisation->filters.last(), (EqualiserFilter{EqualiserFilter::Type::HighShelf, 8000, -3, 0.71}));

  // Setting a band is ignored while a correction is in use. Choosing a preset brings back the ten
  // bands and clears the note.
  sheet->setBand(0, 5);
  EXPECT_EQ(player->equalisation->filters.size(), 2) << "no bands to set while a correction is in use";
  sheet->choosePreset(QStringLiteral("Flat"));
  EXPECT_EQ(sheet->bands().size(), 10);
  EXPECT_TRUE(sheet->correctionNote().isEmpty());
}

}  // namespace
