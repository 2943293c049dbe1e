#pragma once

#include <mpv/client.h>

#include <cstdint>
#include <optional>

namespace orvane {

// Reading the values libmpv hands back, which keep the shape it chose: a reader checks the type it
// gets rather than trusting the one it asked for.

// The value under key in a map node; null when node is no map or has no such key.
const mpv_node* nodeValue(const mpv_node& node, const char* key);

// The value of a property reply in the format asked for; none when libmpv had no value.
std::optional<std::int64_t> integerReply(const mpv_event& reply);
std::optional<double> doubleReply(const mpv_event& reply);
const mpv_node* nodeReply(const mpv_event& reply);

}  // namespace orvane
