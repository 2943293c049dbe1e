/*
 * Pins the password length rule: the minimum counts code points, while the maximum counts UTF-8
 * bytes. Each row gives a password and the message validate has to return, or none when it passes.
 */
#include "features/auth/utils/password_rules.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

const QString tooShort = QStringLiteral("Password must be at least 8 characters");
const QString tooLong = QStringLiteral("Password is too long (at most 72 bytes; accented letters count extra)");

struct PasswordCase {
  const char* name;
  QString password;
  std::optional<QString> message;
};

class Passwords : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(Passwords, CountCodePointsForTheMinimumAndBytesForTheMaximum)
{
  EXPECT_EQ(PasswordRules::validate(GetParam().password), GetParam().message);
}

// U+00E9 takes two UTF-8 bytes, so eight of them make 16 bytes: long enough and under the limit.
// Each emoji is one code point but two UTF-16 units, so those 14 units still count as 7
// characters. Thirty-seven two-byte letters make 74 bytes, which is over 72 even though there are
// only 37 characters.
INSTANTIATE_TEST_SUITE_P(
    Rules, Passwords,
    ::testing::Values(PasswordCase{"SevenLetters", QStringLiteral("abcdefg"), tooShort},
                      PasswordCase{"EightLetters", QStringLiteral("abcdefgh"), std::nullopt},
                      PasswordCase{"EightAccentedLetters", QString(8, QChar(0x00E9)), std::nullopt},
                      PasswordCase{"SevenEmojiAreSevenCharacters", QString::fromUcs4(U"\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5"), tooShort},
                      PasswordCase{"Exactly72Bytes", QString(72, u'a'), std::nullopt},
                      PasswordCase{"ThirtySevenTwoByteLetters", QString(37, QChar(0x00E9)), tooLong},
                      PasswordCase{"SeventyThreeBytes", QString(73, u'a'), tooLong}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
