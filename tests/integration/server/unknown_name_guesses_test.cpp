/*
 * Checks that guess counts, kept per name and scope, stay within a fixed number of entries by
 * dropping the one counted longest ago, while a lock outlives that dropping.
 */
#include "accounts/unknown_name_guesses.h"

#include <gtest/gtest.h>

using orvane::server::UnknownNameGuesses;

namespace {

// Made-up names cost bounded memory: past the bound, the count counted longest ago is dropped.
TEST(UnknownNameGuesses, PastTheirBoundTheCountCountedLongestAgoIsDropped)
{
  UnknownNameGuesses guesses(2);
  const QString scope = QStringLiteral("source 127.0.0.1");
  const qint64 window = 60;
  EXPECT_EQ(guesses.count(QStringLiteral("a"), scope, 100, window), 1);
  EXPECT_EQ(guesses.count(QStringLiteral("b"), scope, 100, window), 1);
  EXPECT_EQ(guesses.count(QStringLiteral("a"), scope, 101, window), 2);
  // With the bound at 2, counting c drops b, last counted at 100, because a was counted again at
  // 101.
  EXPECT_EQ(guesses.count(QStringLiteral("c"), scope, 102, window), 1);
  EXPECT_EQ(guesses.count(QStringLiteral("a"), scope, 103, window), 3) << "counted lately, so kept";
  EXPECT_EQ(guesses.count(QStringLiteral("b"), scope, 104, window), 1) << "dropped, so counted anew";
}

TEST(UnknownNameGuesses, ALockOutlastsNewerCountsWhateverTheNamesLength)
{
  UnknownNameGuesses guesses(2);
  const QString scope = QStringLiteral("source 127.0.0.1");
  const QString longName = QString(100'000, u'a') + QStringLiteral("@x.test");
  guesses.count(longName, scope, 100, 60);
  // Locked at 100 for 900; the five later counts push the long name's count past the bound of 2,
  // yet the lock still holds at 200 and is over by 1001.
  guesses.lock(longName, scope, 100, 900);
  for (int i = 0; i < 5; ++i)
    guesses.count(QStringLiteral("made-up-%1").arg(i), scope, 101 + i, 60);
  EXPECT_TRUE(guesses.locked(longName, scope, 200)) << "newer counts go before a lock that still runs";
  EXPECT_FALSE(guesses.locked(longName, scope, 1001));
}

}  // namespace
