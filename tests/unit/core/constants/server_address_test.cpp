// Server addresses as people type them, made into base addresses.
#include "core/constants/server_address.h"

#include "support/qt_printers.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

struct Typed {
  const char* typed;
  const char* address;  // nullptr: refused
  bool unencrypted = false;
};

TEST(ServerAddress, TypedAddressesBecomeBaseAddresses)
{
  const Typed cases[] = {
      {"music.example.com", "https://music.example.com"},
      {"  Music.Example.com:8443/ ", "https://music.example.com:8443"},
      {"https://music.example.com:443", "https://music.example.com"},
      {"https://example.com/orvane//", "https://example.com/orvane"},
      {"http://music.example.com", "http://music.example.com", true},
      {"HTTP://10.0.0.5:8765", "http://10.0.0.5:8765", true},
      {"127.0.0.1:8765", "http://127.0.0.1:8765"},
      {"localhost:8765", "http://localhost:8765"},
      {"http://[::1]:8765", "http://[::1]:8765"},
      {"127.0.0.1.example.com", "https://127.0.0.1.example.com"},
      {"", nullptr},
      {"ftp://music.example.com", nullptr},
      {"https://", nullptr},
      {"https://user:secret@music.example.com", nullptr},
      {"https://music.example.com/?next=evil", nullptr},
      {"music example.com", nullptr},
      {"javascript:alert(1)", nullptr},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto address = normaliseServerAddress(QString::fromUtf8(c.typed));
    if (!c.address) {
      EXPECT_EQ(address, std::nullopt);
      continue;
    }
    ASSERT_TRUE(address);
    EXPECT_EQ(*address, QString::fromUtf8(c.address));
    EXPECT_EQ(isUnencryptedAddress(*address), c.unencrypted);
  }
}

TEST(ServerAddress, EveryAddressHasATagOfItsOwnThatNamesAFile)
{
  const QStringList addresses{QStringLiteral("https://music.example.com"), QStringLiteral("http://music.example.com"),
                              QStringLiteral("https://host:8443"), QStringLiteral("https://host/8443"),
                              QStringLiteral("https://host/a_b"), QStringLiteral("https://host/a/b"),
                              QStringLiteral("http://[::1]:8765")};
  QSet<QString> tags;
  for (const QString& address : addresses) {
    const QString tag = serverTag(address);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9._-]+$")).match(tag).hasMatch()) << tag.toStdString();
    tags.insert(tag);
  }
  EXPECT_EQ(tags.size(), addresses.size());
  EXPECT_TRUE(serverTag(addresses[0]).startsWith(QStringLiteral("music.example.com-")));
}

}  // namespace
