/*
 * Checks the small input helpers shared by forms: the message a field gets from its text and an
 * optional extra check, the rule that decides what a name dialog accepts, and the audio and image
 * pickers when the chooser they wrap throws.
 */
#include "core/widgets/field_validation.h"
#include "core/widgets/file_pickers.h"
#include "features/auth/utils/password_rules.h"

#include "support/pending.h"
#include "support/qt_printers.h"

#include "core/platform/file_chooser.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::testing;

namespace {

TEST(FieldError, BlankIsMissingThenTheExtraCheckSpeaks)
{
  EXPECT_EQ(fieldError(QStringLiteral("Email"), QStringLiteral("   ")), QStringLiteral("Email is missing"));
  EXPECT_EQ(fieldError(QStringLiteral("Email"), QStringLiteral("a")), std::nullopt);
  // The extra check runs only on non-blank text: "seven77" has 7 characters and gets the rule's
  // message, while "  " below stops at missing and never reaches the rule.
  EXPECT_EQ(fieldError(QStringLiteral("Password"), QStringLiteral("seven77"), &PasswordRules::validate),
            QStringLiteral("Password must be at least 8 characters"));
  EXPECT_EQ(fieldError(QStringLiteral("Password"), QStringLiteral("  "), &PasswordRules::validate),
            QStringLiteral("Password is missing"));
}

TEST(NameDialogRule, BlankNamesKeepTheDialogOpenOthersAreTrimmed)
{
  EXPECT_EQ(acceptedName(QStringLiteral("   ")), std::nullopt);
  EXPECT_EQ(acceptedName(QStringLiteral("  Road trip ")), QStringLiteral("Road trip"));
}

class BrokenChooser final : public FileChooser {
public:
  // The co_return makes this function a coroutine, so the throw is caught by the returned task's
  // promise rather than escaping from the call itself.
  QCoro::Task<std::optional<QString>> chooseFile(FileKind) override
  {
    throw std::runtime_error("portal gone");
    co_return std::nullopt;
  }
};

TEST(FilePickers, ABrokenChooserGivesNoFile)
{
  BrokenChooser chooser;
  EXPECT_EQ(finished(pickAudio(chooser)), std::nullopt);
  EXPECT_EQ(finished(pickImage(chooser)), std::nullopt);
}

}  // namespace
