// The equaliser's arithmetic and its two ways in: the settings object others may write, and the
// parametric correction files people import.
#include "features/player/model/equaliser_curve.h"
#include "features/player/model/parametric_correction.h"

#include "support/qt_printers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvane;

namespace {

using Type = EqualiserFilter::Type;

// One check: the summed gain of the filters at one frequency, expected within a tolerance.
struct CurveCase {
  const char* what;
  QList<EqualiserFilter> filters;
  double frequencyHz;
  double gainDb;
  double tolerance;
};

// A peak gives its full gain at its centre and nothing far from it. A shelf gives half its gain at
// its corner, 6 dB becoming 3. Two identical peaks at 1000 Hz add to 12 dB, and ten flat bands
// give 0 dB anywhere.
TEST(EqualiserCurve, FollowsThePeaksAndShelvesAsSet)
{
  const EqualiserFilter peak{Type::Peak, 1000, 6, 1.41};
  const EqualiserFilter lowShelf{Type::LowShelf, 100, 6, 0.71};
  const EqualiserFilter highCut{Type::HighShelf, 8000, -6, 0.71};
  const CurveCase cases[] = {
      {"a peak at its centre", {peak}, 1000, 6, 0.01},
      {"a peak far below", {peak}, 20, 0, 0.05},
      {"a peak two octaves off is mostly gone", {peak}, 4000, 0.5, 0.5},
      {"a low shelf below it", {lowShelf}, 20, 6, 0.2},
      {"a low shelf at its corner is half", {lowShelf}, 100, 3, 0.05},
      {"a low shelf far above", {lowShelf}, 10000, 0, 0.05},
      {"a high shelf above it", {highCut}, 20000, -6, 0.3},
      {"a high shelf at its corner is half", {highCut}, 8000, -3, 0.05},
      {"filters in a row add up", {peak, peak}, 1000, 12, 0.01},
      {"the flat bands are flat", EqualiserSettings::bands({}), 777, 0, 1e-9},
  };
  for (const CurveCase& c : cases)
    EXPECT_NEAR(EqualiserCurve::gainDb(c.filters, c.frequencyHz), c.gainDb, c.tolerance) << c.what;
}

// For every preset, the curve drawn with the automatic preamp tops out between -0.2 and 0 dB.
// Lifts outside the drawn range must still be covered, so a +12 dB filter needs a preamp of about
// -12 dB or lower, within 0.1 dB.
TEST(EqualiserCurve, TheAutomaticPreampKeepsEveryPresetBelowFullScale)
{
  for (const EqualiserPreset& preset : equaliserPresets()) {
    // A nullopt preamp asks for the automatic one.
    const EqualiserSettings settings{true, std::nullopt, EqualiserSettings::bands(preset.gainsDb)};
    const QList<QPointF> curve = EqualiserCurve::points(settings, 1000);
    const double top = std::max_element(curve.begin(), curve.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); })->y();
    EXPECT_LE(top, 0.0) << preset.name.toStdString();
    EXPECT_GT(top, -0.2) << preset.name.toStdString() << ": no more headroom than needed";
  }
  // Filters that lift where nothing is drawn: past 20 kHz (played at 20 kHz), below 20 Hz, and
  // shelves that go on rising toward either end.
  using Type = EqualiserFilter::Type;
  for (const EqualiserFilter& filter : {EqualiserFilter{Type::Peak, 22000, 12, 2}, EqualiserFilter{Type::Peak, 5, 30, 2},
                                        EqualiserFilter{Type::LowShelf, 20, 12, 0.7},
                                        EqualiserFilter{Type::HighShelf, 18000, 12, 0.7}}) {
    const EqualiserSettings settings{true, std::nullopt, {filter}};
    EXPECT_LE(EqualiserCurve::preampDb(settings), -filter.gainDb + 0.1) << filter.frequencyHz << " Hz";
  }
  EXPECT_NEAR(EqualiserCurve::gainDb(EqualiserFilter{Type::Peak, 22000, 12, 2}, 20000), 12, 0.01)
      << "the curve shows a filter where it is played";

  // A curve that only cuts, two bands at -3 dB, leaves the automatic preamp at 0.
  const EqualiserSettings cutsOnly{true, std::nullopt, EqualiserSettings::bands({-3, -3})};
  EXPECT_EQ(EqualiserCurve::preampDb(cutsOnly), 0.0) << "a curve that only cuts is not raised";
  // A hand-set 2.5 dB is used as it is and lifts the whole curve, so the first point, at 20 Hz, is
  // 2.5 plus the filters' gain there.
  const EqualiserSettings setByHand{true, 2.5, EqualiserSettings::bands({6})};
  EXPECT_EQ(EqualiserCurve::preampDb(setByHand), 2.5);
  EXPECT_EQ(EqualiserCurve::points(setByHand, 2).front(), QPointF(20, 2.5 + EqualiserCurve::gainDb(setByHand.filters, 20)));
}

// bands builds peak filters at fixed centres, and bandGains reads them back only while they keep
// exactly that shape. A gain of 20 comes back as 12, while a changed Q or a removed filter gives
// nullopt.
TEST(EqualiserSettings, BandsArePeaksAtTheCentresAndComeBackAsGains)
{
  const std::array<double, 10> gains{1, 2, 3, 4, 5, -5, -4, -3, -2, 20};
  const EqualiserSettings bands{true, std::nullopt, EqualiserSettings::bands(gains)};
  const std::optional<std::array<double, 10>> back = bands.bandGains();
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)[0], 1);
  EXPECT_EQ((*back)[9], 12) << "a band stops at 12 dB";

  EqualiserSettings imported = bands;
  imported.filters[3].q = 0.7;
  EXPECT_FALSE(imported.bandGains()) << "an imported correction is not the bands";
  imported.filters.removeLast();
  EXPECT_FALSE(imported.bandGains());
}

// toJson followed by fromJson returns an equal value, with a null preamp standing for the
// automatic one.
TEST(EqualiserSettings, ReadBackAsWrittenAndRefuseWhatDoesNotRead)
{
  const EqualiserSettings written{true, -3.5, {{Type::Peak, 1000, 6, 1.0}, {Type::LowShelf, 105, 2.8, 0.7},
                                               {Type::HighShelf, 9000, -1.5, 0.71}}};
  EXPECT_EQ(EqualiserSettings::fromJson(written.toJson()), written);
  const EqualiserSettings automatic{false, std::nullopt, {}};
  EXPECT_EQ(EqualiserSettings::fromJson(automatic.toJson()), automatic) << "null is the automatic preamp";

  // Each object is refused with invalid_argument: on missing, on given as text, the preamp as
  // text, filters missing, an unknown type, a zero frequency, a 99 dB gain, a zero Q, a missing Q,
  // and a filter that is not an object.
  const char* const unreadable[] = {
      R"({"preamp_db":null,"filters":[]})",
      R"({"on":"yes","preamp_db":null,"filters":[]})",
      R"({"on":true,"preamp_db":"-3","filters":[]})",
      R"({"on":true,"preamp_db":null})",
      R"({"on":true,"preamp_db":null,"filters":[{"type":"notch","freq_hz":100,"gain_db":1,"q":1}]})",
      R"({"on":true,"preamp_db":null,"filters":[{"type":"peak","freq_hz":0,"gain_db":1,"q":1}]})",
      R"({"on":true,"preamp_db":null,"filters":[{"type":"peak","freq_hz":100,"gain_db":99,"q":1}]})",
      R"({"on":true,"preamp_db":null,"filters":[{"type":"peak","freq_hz":100,"gain_db":1,"q":0}]})",
      R"({"on":true,"preamp_db":null,"filters":[{"type":"peak","freq_hz":100,"gain_db":1}]})",
      R"({"on":true,"preamp_db":null,"filters":[7]})",
  };
  for (const char* json : unreadable)
    EXPECT_THROW(EqualiserSettings::fromJson(QJsonDocument::fromJson(json).object()), std::invalid_argument) << json;

  // Twenty-one copies of a valid filter are one more than the limit of 20, so the object is
  // refused.
  QJsonObject tooMany = automatic.toJson();
  QJsonArray filters;
  for (int i = 0; i < 21; ++i)
    filters.append(written.toJson()[QStringLiteral("filters")].toArray().first());
  tooMany[QStringLiteral("filters")] = filters;
  EXPECT_THROW(EqualiserSettings::fromJson(tooMany), std::invalid_argument);
}

// Lines may end in CRLF. Comments, blank lines and OFF filters are skipped, and ON and the type
// are read in any case, so hs reads as a high shelf. A shelf without a Q gets 0.71, and a file
// without a preamp line leaves the preamp automatic.
TEST(ParametricCorrection, ReadsTheCommonFormAndPassesOverWhatIsOff)
{
  const EqualiserSettings read = readParametricCorrection(QStringLiteral(
      "# made for these headphones\r\n"
      "Preamp: -6.2 dB\r\n"
      "Filter 1: ON PK Fc 105 Hz Gain 2.8 dB Q 0.70\r\n"
      "Filter 2: ON LSC Fc 60.5 Hz Gain -1 dB Q 0.5\r\n"
      "Filter 3: OFF PK Fc 3000 Hz Gain 9 dB Q 2\r\n"
      "\r\n"
      "Filter 4: on hs Fc 10000 Hz Gain -3.5 dB\r\n"));
  const EqualiserSettings expected{true, -6.2, {{Type::Peak, 105, 2.8, 0.7}, {Type::LowShelf, 60.5, -1, 0.5},
                                                {Type::HighShelf, 10000, -3.5, 0.71}}};
  EXPECT_EQ(read, expected);
  EXPECT_EQ(readParametricCorrection(QStringLiteral("Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1")).preampDb, std::nullopt)
      << "without a preamp line the automatic one";
}

// A file that must be refused, with the exact message expected for it.
struct BadFile {
  const char* what;
  const char* text;
  const char* message;
};

// The message quotes the first line that fails, with its number counted from 1. An unknown type, a
// peak without Q, a preamp that is not a number, a negative frequency and a 45 dB gain each fail
// that way, while a file with no filter switched on is refused as a whole.
TEST(ParametricCorrection, NamesTheFirstLineThatDoesNotRead)
{
  const QString good = QStringLiteral("Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 1\n");
  const BadFile cases[] = {
      {"an unknown filter type", "Preamp: -1 dB\nFilter 1: ON BP Fc 100 Hz Gain 1 dB Q 1\nnonsense",
       "Line 2 is not a filter or preamp this equaliser can use: Filter 1: ON BP Fc 100 Hz Gain 1 dB Q 1"},
      {"a peak without its Q", "Filter 1: ON PK Fc 100 Hz Gain 1 dB",
       "Line 1 is not a filter or preamp this equaliser can use: Filter 1: ON PK Fc 100 Hz Gain 1 dB"},
      {"a preamp that is no number", "Preamp: loud dB", "Line 1 is not a filter or preamp this equaliser can use: Preamp: loud dB"},
      {"a frequency below zero", "Filter 1: ON PK Fc -5 Hz Gain 1 dB Q 1",
       "Line 1 is not a filter or preamp this equaliser can use: Filter 1: ON PK Fc -5 Hz Gain 1 dB Q 1"},
      {"a gain no one can hear safely", "Filter 1: ON PK Fc 50 Hz Gain 45 dB Q 1",
       "Line 1 is not a filter or preamp this equaliser can use: Filter 1: ON PK Fc 50 Hz Gain 45 dB Q 1"},
      {"some other text", "<html>", "Line 1 is not a filter or preamp this equaliser can use: <html>"},
      {"nothing on", "# empty\nFilter 1: OFF PK Fc 100 Hz Gain 1 dB Q 1", "The file has no filter that is on."},
  };
  for (const BadFile& c : cases) {
    try {
      readParametricCorrection(QString::fromUtf8(c.text));
      ADD_FAILURE() << c.what << ": read";
    } catch (const CorrectionNotRead& refused) {
      EXPECT_EQ(refused.message(), QString::fromUtf8(c.message)) << c.what;
    }
  }
  // Twenty-one good lines: the 21st is named as the one too many.
  try {
    readParametricCorrection(good.repeated(21));
    ADD_FAILURE() << "21 filters read";
  } catch (const CorrectionNotRead& refused) {
    EXPECT_EQ(refused.message(), QStringLiteral("Line 21 is one filter too many: the equaliser takes up to 20."));
  }
}

}  // namespace
