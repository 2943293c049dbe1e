#pragma once

namespace orvane {

// The two kinds of song list: every song the account can see, or only its favourites.
enum class SongScope { all, favorites };

}  // namespace orvane
