/*
 * Checks the remote feature's parts that need no running app: the stored device identity, the
 * address and header of the channel request, the reconnect delay, the reading of channel frames
 * into events, and the reading and writing of a playback state as JSON. The two table-driven
 * suites pair an input text with the expected result, so each rule of a reader shows up as one
 * named row.
 */
#include "features/player/model/remote_playback_state.h"
#include "features/remote/model/channel_frames.h"
#include "features/remote/repositories/remote_local_repository.h"
#include "features/remote/viewmodel/remote_connection.h"

#include "core/failure/errors.h"

#include "support/fakes/fake_preferences.h"
#include "support/qt_printers.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

// A fake store stands in for preferences. The id must match 32 lowercase hex digits and be written
// under deviceIdKey. It must come back unchanged from the same repository and from a new
// repository on the same store. A fresh store must give a different id.
TEST(DeviceIdentity, IsMadeOnceAsThirtyTwoHexDigitsAndKept)
{
  FakePreferences preferences;
  RemoteLocalRepository first(preferences);
  const QString id = first.deviceId();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch()) << id.toStdString();
  EXPECT_EQ(preferences.getString(RemoteLocalRepository::deviceIdKey), id);
  EXPECT_EQ(first.deviceId(), id);
  // The next run finds it.
  EXPECT_EQ(RemoteLocalRepository(preferences).deviceId(), id);
  FakePreferences otherDevice;
  EXPECT_NE(RemoteLocalRepository(otherDevice).deviceId(), id);
}

// With every write failing the id cannot be stored, yet two reads must still agree, so the
// repository has to keep the id it made instead of making a new one on each read.
TEST(DeviceIdentity, AStoreThatCannotWriteStillGivesOneIdThisRun)
{
  FakePreferences preferences;
  preferences.failWrites = true;
  RemoteLocalRepository repository(preferences);
  EXPECT_EQ(repository.deviceId(), repository.deviceId());
}

TEST(ChannelRequest, FollowsTheServersSchemeAndCarriesTheTokenOnlyInItsHeader)
{
  // The token holds '+' and '&', so if it leaked into the query it would add or change items; the
  // exact three-item list below rules that out.
  const QNetworkRequest request = channelRequest(QStringLiteral("https://music.example.org/api"), QStringLiteral("t+k&n=1"),
                                                 QStringLiteral("00ff"), QStringLiteral("Kitchen PC"), QStringLiteral("linux"));
  const QUrl address = request.url();
  // An https base becomes wss; the http base checked at the end becomes ws.
  EXPECT_EQ(address.scheme(), QStringLiteral("wss"));
  EXPECT_EQ(address.host(), QStringLiteral("music.example.org"));
  // The base path /api is kept and the channel path is appended to it.
  EXPECT_EQ(address.path(), QStringLiteral("/api/devices/remote"));
  // FullyDecoded compares plain values, so 'Kitchen PC' is checked without its percent-encoded
  // space.
  const QList<QPair<QString, QString>> items = QUrlQuery(address).queryItems(QUrl::FullyDecoded);
  const QList<QPair<QString, QString>> expected{{QStringLiteral("device_id"), QStringLiteral("00ff")},
                                                {QStringLiteral("name"), QStringLiteral("Kitchen PC")},
                                                {QStringLiteral("platform"), QStringLiteral("linux")}};
  EXPECT_EQ(items, expected);
  // Proxies log addresses, so the session token is never part of one.
  EXPECT_EQ(request.rawHeader("Authorization"), QByteArray("Bearer t+k&n=1"));
  // Empty token, id, name and platform still give a request; only the scheme is checked here.
  EXPECT_EQ(channelRequest(QStringLiteral("http://127.0.0.1:8080"), {}, {}, {}, {}).url().scheme(), QStringLiteral("ws"));
}

TEST(RetryDelay, DoublesFromOneSecondAndStaysAtThirty)
{
  // The table expects the delay to double from 1000 ms per failure and cap at 30000: five failures
  // would give 1000 × 2^5 = 32000, so the cap applies from there on.
  const std::vector<qint64> expected{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000};
  for (int failures = 0; failures < int(expected.size()); ++failures)
    EXPECT_EQ(RemoteConnection::retryDelay(failures).count(), expected[size_t(failures)]) << failures;
}

// One row of the frame table: name is the test suffix, text the raw frame, and read the expected
// description.
struct FrameCase {
  const char* name;
  const char* text;
  // "devices:<ids|names>", "command:<action>:<data keys>", "state:<from>", "gone:<id>", "ignored", "bad"
  const char* read;
};

// Turns a read frame into the compact text of the read column; any variant not matched falls
// through to 'ignored', which is how unknown types and non-object JSON show up.
QString describe(const ChannelFrame& frame)
{
  if (const auto* devices = std::get_if<DevicesFrame>(&frame)) {
    QStringList parts;
    for (const RemoteDevice& device : devices->devices)
      parts << device.id + u'|' + device.name + u'|' + device.platform;
    return QStringLiteral("devices:") + parts.join(u',');
  }
  if (const auto* command = std::get_if<RemoteCommand>(&frame))
    return QStringLiteral("command:") + command->action + u':' + command->data.keys().join(u',');
  if (const auto* state = std::get_if<RemoteStateMessage>(&frame))
    return QStringLiteral("state:") + state->from + u':' + state->data.keys().join(u',');
  if (const auto* gone = std::get_if<GoneFrame>(&frame))
    return QStringLiteral("gone:") + gone->deviceId;
  return QStringLiteral("ignored");
}

class ChannelFrameReading : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ChannelFrameReading, GivesTheEventOrRejectsTheFrame)
{
  QString read;
  // Any std::exception from readChannelFrame maps to 'bad', so the table does not pin down which
  // exception type a rejected frame throws.
  try {
    read = describe(readChannelFrame(QString::fromUtf8(GetParam().text)));
  } catch (const std::exception&) {
    read = QStringLiteral("bad");
  }
  EXPECT_EQ(read, QString::fromUtf8(GetParam().read));
}

// A missing or null name becomes 'Unknown device', but a numeric name rejects the whole frame.
// List data in a command is dropped to empty, while a missing 'from' or a numeric action rejects.
// Unknown types and a top-level array are ignored; only text that does not parse is 'bad'.
INSTANTIATE_TEST_SUITE_P(
    Frames, ChannelFrameReading,
    ::testing::Values(
        FrameCase{"devices", R"({"type":"devices","devices":[{"id":"a","name":"A","platform":"web"},{"id":"b"}]})",
                  "devices:a|A|web,b|Unknown device|"},
        FrameCase{"devices_null_name", R"({"type":"devices","devices":[{"id":"a","name":null}]})", "devices:a|Unknown device|"},
        FrameCase{"devices_number_name", R"({"type":"devices","devices":[{"id":"a","name":7}]})", "bad"},
        FrameCase{"devices_not_a_list", R"({"type":"devices","devices":{}})", "bad"},
        FrameCase{"command", R"({"type":"command","from":"x","action":"seek","data":{"position_ms":5}})", "command:seek:position_ms"},
        FrameCase{"command_data_list", R"({"type":"command","from":"x","action":"play","data":[1]})", "command:play:"},
        FrameCase{"command_without_from", R"({"type":"command","action":"play"})", "bad"},
        FrameCase{"command_number_action", R"({"type":"command","from":"x","action":3})", "bad"},
        FrameCase{"state", R"({"type":"state","from":"tv","data":{"playing":true}})", "state:tv:playing"},
        FrameCase{"state_without_data", R"({"type":"state","from":"tv"})", "state:tv:"},
        FrameCase{"gone", R"({"type":"gone","device":"tv"})", "gone:tv"},
        FrameCase{"unknown_type", R"({"type":"launch","devices":5})", "ignored"},
        FrameCase{"not_an_object", R"([{"type":"gone"}])", "ignored"},
        FrameCase{"not_json", "{type: gone", "bad"}),
    [](const auto& info) { return info.param.name; });

// One row of the state table; an empty read means fromMap must throw ShapeError.
struct PlaybackCase {
  const char* name;
  const char* json;
  // position, duration, volume, repeat, playing; or empty for a rejected state
  std::optional<std::tuple<qint64, qint64, double, QString, bool>> read;
};

class PlaybackStateReading : public ::testing::TestWithParam<PlaybackCase> {};

TEST_P(PlaybackStateReading, RoundsClampsAndRejectsNonNumbers)
{
  // Text that does not parse yields an empty object here, which would read as the defaults; every
  // row below parses.
  const QJsonObject map = QJsonDocument::fromJson(GetParam().json).object();
  if (!GetParam().read) {
    EXPECT_THROW(RemotePlaybackState::fromMap(map), ShapeError);
    return;
  }
  const RemotePlaybackState state = RemotePlaybackState::fromMap(map);
  const auto& [position, duration, volume, repeat, playing] = *GetParam().read;
  EXPECT_EQ(state.positionMs, position);
  EXPECT_EQ(state.durationMs, duration);
  EXPECT_DOUBLE_EQ(state.volume, volume);
  EXPECT_EQ(state.repeat, repeat);
  EXPECT_EQ(state.playing, playing);
}

// Numbers are rounded to whole milliseconds (1500.6 → 1501, 200000.4 → 200000) and volume is
// clamped to 0..1 (1.7 → 1.0, -0.2 → 0.0). A non-boolean playing and a non-text repeat fall back
// to false and off, while a text position or a song with a numeric id throws.
INSTANTIATE_TEST_SUITE_P(
    States, PlaybackStateReading,
    ::testing::Values(
        PlaybackCase{"empty", "{}", std::tuple{0, 0, 1.0, QStringLiteral("off"), false}},
        PlaybackCase{"rounded", R"({"position_ms":1500.6,"duration_ms":200000.4,"volume":0.25,"repeat":"one","playing":true})",
                     std::tuple{1501, 200000, 0.25, QStringLiteral("one"), true}},
        PlaybackCase{"clamped_volume", R"({"volume":1.7,"playing":"yes","repeat":3})",
                     std::tuple{0, 0, 1.0, QStringLiteral("off"), false}},
        PlaybackCase{"negative_volume", R"({"volume":-0.2})", std::tuple{0, 0, 0.0, QStringLiteral("off"), false}},
        PlaybackCase{"text_position", R"({"position_ms":"12"})", std::nullopt},
        PlaybackCase{"bad_song", R"({"song":{"id":5}})", std::nullopt}),
    [](const auto& info) { return info.param.name; });

// toMap gives ordered fields, so the published key order is fixed; an unset song round-trips as no
// song.
TEST(PlaybackState, IsPublishedWithItsKeysInOrderAndReadsBack)
{
  RemotePlaybackState state;
  state.playing = true;
  state.positionMs = 61'000;
  state.durationMs = 180'000;
  state.repeat = QStringLiteral("all");
  state.volume = 0.5;
  const JsonFields fields = state.toMap();
  QStringList keys;
  for (const auto& field : fields)
    keys << field.first;
  // song, loading and shuffle are published even when left at their defaults, so every state
  // carries all eight keys.
  EXPECT_EQ(keys.join(u','), QStringLiteral("song,playing,loading,position_ms,duration_ms,shuffle,repeat,volume"));
  // objectOf turns the ordered fields back into a JSON object for fromMap.
  const RemotePlaybackState back = RemotePlaybackState::fromMap(objectOf(fields));
  EXPECT_FALSE(back.song);
  EXPECT_EQ(back.positionMs, 61'000);
  EXPECT_EQ(back.repeat, QStringLiteral("all"));
  EXPECT_TRUE(back.playing);
}

}  // namespace
