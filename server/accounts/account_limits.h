#pragma once

#include <QtGlobal>

namespace orvane::server {

// How much guessing the account routes allow; every number is a setting of the server.
struct AccountLimits {
  // Wrong passwords from one source lock the account for that source (sign-ins and the password
  // re-checks of changing the password or deleting the account).
  int wrongPasswordsPerSource = 5;
  qint64 lockSeconds = 15 * 60;
  // Wrong passwords from all sources together within an hour lock the account for every source,
  // so a guesser spread over many addresses still meets a limit.
  int wrongPasswordsPerAccountHour = 100;
  // Wrong authenticator codes within the lock time lock the account's sign-in for every source.
  int wrongSecondStepCodes = 10;
  // Wrong reset codes within a day refuse every reset code of the account for a day.
  int wrongResetCodesPerDay = 10;
  // Reset codes one address may ask for within an hour.
  int resetCodesPerHour = 3;
  // Attempts at the account routes (sign-in, sign-up, codes, password changes) one source may make:
  // a burst, then so many a minute. Each can cost a password hash.
  int attemptsPerSourceMinute = 10;
  int attemptBurstPerSource = 20;
  // Sign-up attempts one source may make within an hour.
  int signUpsPerSourceHour = 5;
  // Whether anyone may make an account with POST /auth/signup.
  bool registrationOpen = true;
};

}  // namespace orvane::server
