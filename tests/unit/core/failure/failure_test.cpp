/*
 * Checks how AppFailure turns server replies and thrown errors into user-facing messages, and how
 * Outcome chooses a side. For a JSON detail, a text is shown as it is. A list uses only its first
 * item's msg: any "Value error, " prefix is dropped, and the last loc element, capitalised, is put
 * in front unless the message already names that field in any letter case. Other shapes of detail
 * give fixed fallbacks.
 */
#include "core/constants/dot_env.h"
#include "core/failure/errors.h"
#include "core/failure/outcome.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

struct ResponseCase {
  const char* name;
  int status;
  QByteArray body;
  QString message;
  bool unauthorized;
};

class FromResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(FromResponse, GivesTheServersWordsOrTheFallback)
{
  const ResponseCase& c = GetParam();
  const AppFailure failure = AppFailure::fromResponse(c.status, c.body);
  EXPECT_EQ(failure.message, c.message);
  EXPECT_EQ(failure.unauthorized, c.unauthorized);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FromResponse,
    ::testing::Values(
        ResponseCase{"ValueErrorThatNamesItsField", 422,
                     R"({"detail":[{"loc":["body","email"],"msg":"Value error, Invalid email"}]})",
                     QStringLiteral("Invalid email"), false},
        ResponseCase{"ValueErrorThatDoesNotNameItsField", 422,
                     R"({"detail":[{"loc":["body","email"],"msg":"Value error, must not be empty"}]})",
                     QStringLiteral("Email: must not be empty"), false},
        ResponseCase{"OnlyTheFirstItemCounts", 422,
                     R"({"detail":[{"loc":["body"],"msg":"first"},{"loc":["body","x"],"msg":"second"}]})",
                     QStringLiteral("Body: first"), false},
        ResponseCase{"FieldNamedInOtherCase", 422,
                     R"({"detail":[{"loc":["body","Name"],"msg":"name too long"}]})",
                     QStringLiteral("name too long"), false},
        ResponseCase{"TextDetail", 400, R"({"detail":"Email already registered"})",
                     QStringLiteral("Email already registered"), false},
        ResponseCase{"UnauthorizedWithEmptyBody", 401, "",
                     QStringLiteral("Something went wrong. Please try again."), true},
        ResponseCase{"HtmlErrorPage", 500, "<html><body>Internal error</body></html>",
                     QStringLiteral("Something went wrong. Please try again."), false},
        ResponseCase{"NullDetail", 500, R"({"detail":null})",
                     QStringLiteral("Something went wrong. Please try again."), false},
        ResponseCase{"ObjectDetail", 409, R"({"detail":{"reason":"x"}})",
                     QStringLiteral("Sorry, an unexpected error occured!"), false},
        ResponseCase{"EmptyTextDetail", 400, R"({"detail":""})",
                     QStringLiteral("Sorry, an unexpected error occured!"), false},
        ResponseCase{"EmptyListDetail", 422, R"({"detail":[]})",
                     QStringLiteral("Sorry, an unexpected error occured!"), false},
        ResponseCase{"ListItemWithoutTextMsg", 422, R"({"detail":[{"msg":3}]})",
                     QStringLiteral("Sorry, an unexpected error occured!"), false},
        ResponseCase{"NumberDetail", 400, R"({"detail":12})",
                     QStringLiteral("Sorry, an unexpected error occured!"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FromResponseFallback, CallersChooseTheirOwnFallback)
{
  // The third argument replaces the general fallback, here for a body that is not JSON.
  const AppFailure failure =
      AppFailure::fromResponse(502, "bad gateway", QStringLiteral("Upload failed, please try again."));
  EXPECT_EQ(failure.message, QStringLiteral("Upload failed, please try again."));
}

TEST(FromError, WordsTransportFormatAndOtherErrors)
{
  // Transport messages include the configured server address, which is read from DotEnv. The test
  // resets DotEnv at the end so later tests do not inherit this URL.
  DotEnv::loadFromText(QStringLiteral("PRODUCTION_URL=https://music.example.test"));
  const TransportError transport(QStringLiteral("Connection refused"));
  EXPECT_EQ(AppFailure::fromError(transport).message,
            QStringLiteral("Cannot reach the server (https://music.example.test). Check your connection and the server address."));
  // Passing false leaves the address out and changes the advice.
  EXPECT_EQ(AppFailure::fromError(transport, false).message,
            QStringLiteral("Cannot reach the server. Check your connection and try again."));
  EXPECT_EQ(AppFailure::fromError(FormatError(QStringLiteral("x"))).message,
            QStringLiteral("Unexpected reply from the server. Try again."));
  // A ShapeError's own text is passed through unchanged, while a FormatError always gets the fixed
  // wording.
  EXPECT_EQ(AppFailure::fromError(ShapeError(QStringLiteral("expected a list"))).message,
            QStringLiteral("expected a list"));
  EXPECT_FALSE(AppFailure::fromError(transport).unauthorized);
  DotEnv::reset();
}

TEST(OutcomeFold, CallsTheFunctionOfTheSideItHolds)
{
  const auto onFailure = [](const AppFailure& failure) { return QStringLiteral("failed: ") + failure.message; };
  const auto onSuccess = [](int value) { return QStringLiteral("got %1").arg(value); };
  // fold calls its first function when the Outcome holds a failure and its second when it holds a
  // value.
  EXPECT_EQ(Outcome<int>::success(3).fold(onFailure, onSuccess), QStringLiteral("got 3"));
  EXPECT_EQ(Outcome<int>(AppFailure{QStringLiteral("no")}).fold(onFailure, onSuccess), QStringLiteral("failed: no"));

  // Outcome<void> carries no value, so success is seen as an empty failure(); the second
  // AppFailure field is the unauthorized flag.
  EXPECT_FALSE(Outcome<void>::success().failure().has_value());
  EXPECT_EQ(Outcome<void>(AppFailure{QStringLiteral("no"), true}).failure()->unauthorized, true);
}

}  // namespace
