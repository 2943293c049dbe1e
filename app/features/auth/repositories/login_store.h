#pragma once

#include "core/state/state.h"

namespace orvane {

// Where this device keeps the saved login: the system's keyring, or a file only this user can
// read on a desktop without a keyring service.
enum class LoginStore { keyring, file };

inline const state::ValueCell<LoginStore> loginStoreProvider{
    QStringLiteral("loginStoreProvider"), state::Lifetime::KeptAlive,
    [](state::Ref&) { return std::make_shared<LoginStore>(LoginStore::keyring); }};

}  // namespace orvane
