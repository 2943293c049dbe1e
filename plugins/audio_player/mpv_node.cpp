/*
 * Reads typed values from libmpv's replies: each reader first checks for a successful property
 * reply that carries data, then that the reported format is the one wanted, and returns nothing
 * otherwise.
 */
#include "mpv_node.h"

#include <cstring>

namespace orvane {

namespace {

const mpv_event_property* propertyReply(const mpv_event& reply)
{
  // A failed get still arrives as a reply event, with a negative error and nothing to read.
  if (reply.error < 0 || reply.event_id != MPV_EVENT_GET_PROPERTY_REPLY || !reply.data)
    return nullptr;
  return static_cast<const mpv_event_property*>(reply.data);
}

}  // namespace

const mpv_node* nodeValue(const mpv_node& node, const char* key)
{
  if (node.format != MPV_FORMAT_NODE_MAP || !node.u.list)
    return nullptr;
  const mpv_node_list& map = *node.u.list;
  // A linear scan where the first match wins, so a duplicated key yields its first value.
  for (int i = 0; i < map.num; ++i) {
    if (std::strcmp(map.keys[i], key) == 0)
      return &map.values[i];
  }
  return nullptr;
}

std::optional<std::int64_t> integerReply(const mpv_event& reply)
{
  const mpv_event_property* property = propertyReply(reply);
  if (!property || property->format != MPV_FORMAT_INT64)
    return std::nullopt;
  // Dereferencing is valid only after the format check above.
  return *static_cast<const std::int64_t*>(property->data);
}

std::optional<double> doubleReply(const mpv_event& reply)
{
  const mpv_event_property* property = propertyReply(reply);
  if (!property || property->format != MPV_FORMAT_DOUBLE)
    return std::nullopt;
  return *static_cast<const double*>(property->data);
}

const mpv_node* nodeReply(const mpv_event& reply)
{
  const mpv_event_property* property = propertyReply(reply);
  if (!property || property->format != MPV_FORMAT_NODE)
    return nullptr;
  // Points into the event, so it lasts only until the next event is taken.
  return static_cast<const mpv_node*>(property->data);
}

}  // namespace orvane
