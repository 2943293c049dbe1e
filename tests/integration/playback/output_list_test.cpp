// The outputs offered from libmpv's device list, which the sound system fills in.
#include "output_list.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

using namespace orvane;

namespace {

// Either field can be absent, so the built map then has no such key at all, unlike a key with an
// empty value.
struct Entry {
  std::optional<const char*> name;
  std::optional<const char*> description;
};

// An "audio-device-list" node as libmpv builds it: an array of maps.
class DeviceList {
public:
  // The deques keep each vector and map in place as more are added, so the keys, values and list
  // pointers already stored in earlier nodes stay valid.
  explicit DeviceList(const std::vector<Entry>& entries)
  {
    for (const Entry& entry : entries) {
      auto& keys = keys_.emplace_back();
      auto& values = values_.emplace_back();
      // Only the fields that are present become keys, so a map holds zero, one or two entries.
      for (const auto& [key, value] : {std::pair{"name", entry.name}, std::pair{"description", entry.description}}) {
        if (!value)
          continue;
        // mpv_node takes char*, so the literals are cast; nothing writes through these pointers.
        keys.push_back(const_cast<char*>(key));
        mpv_node text{};
        text.format = MPV_FORMAT_STRING;
        text.u.string = const_cast<char*>(*value);
        values.push_back(text);
      }
      auto& map = maps_.emplace_back();
      map.num = int(keys.size());
      map.keys = keys.data();
      map.values = values.data();
      mpv_node node{};
      node.format = MPV_FORMAT_NODE_MAP;
      node.u.list = &map;
      entries_.push_back(node);
    }
    // The array is pointed at entries_ only after the loop, because pushing into the vector may
    // move its storage.
    array_.num = int(entries_.size());
    array_.values = entries_.data();
    node_.format = MPV_FORMAT_NODE_ARRAY;
    node_.u.list = &array_;
  }
  // The node points into this object's members, so it is valid only while this list lives,
  // unmoved.
  const mpv_node& node() const { return node_; }

private:
  std::deque<std::vector<char*>> keys_;
  std::deque<std::vector<mpv_node>> values_;
  std::deque<mpv_node_list> maps_;
  std::vector<mpv_node> entries_;
  mpv_node_list array_{};
  mpv_node node_{};
};

TEST(OutputList, OffersTheFirstDriversDevicesReadWithCare)
{
  // Pulse is the first driver after "auto", so only pulse entries are expected; the nameless one
  // and the one whose name is not valid UTF-8 are missing from the expected list.
  const DeviceList list({{"auto", "Autoselect device"},
                         {"pulse/alsa_output.usb-dac", "USB DAC"},
                         {std::nullopt, "No name"},
                         {"pulse/alsa_output.pci-speakers ", std::nullopt},
                         {"pulse/not-utf8-\xff", "Broken"},
                         {"alsa/default", "Default (alsa)"},
                         {"alsa/plug:rate", "Rate Converter Plugin Using Samplerate Library"},
                         {"jack", "Default (jack)"}});
  const QList<AudioOutput> expected{{QStringLiteral("pulse/alsa_output.usb-dac"), QStringLiteral("USB DAC")},
                                    {QStringLiteral("pulse/alsa_output.pci-speakers "),
                                     QStringLiteral("pulse/alsa_output.pci-speakers ")}};
  EXPECT_EQ(offeredOutputs(list.node()), expected)
      << "libmpv's own default is offered apart, an entry without a name it can be given back is dropped, a name "
         "keeps its every byte and a missing description shows the name";

  // ALSA comes first here, so the jack entry after it is left out.
  const DeviceList alsaOnly({{"auto", "Autoselect device"}, {"alsa/default", "Default"}, {"jack", "JACK"}});
  EXPECT_EQ(offeredOutputs(alsaOnly.node()), (QList<AudioOutput>{{QStringLiteral("alsa/default"), QStringLiteral("Default")}}))
      << "without a sound server, the first driver tried is ALSA";

  // A node that is not an array gives no outputs.
  mpv_node notAList{};
  notAList.format = MPV_FORMAT_STRING;
  notAList.u.string = const_cast<char*>("pulse/x");
  EXPECT_TRUE(offeredOutputs(notAList).isEmpty());
}

}  // namespace
