#pragma once

#include "core/constants/server_constats.h"
#include "core/state/state.h"

namespace orvane {

// The address in the Server field of the account screens, kept while the user moves between them
// (sign-in, sign-up, password reset); it starts as the server in use.
class TypedServer : public state::Holder<QString> {
public:
  QString build() override { return ServerConstats::productionUrl(); }
  void set(const QString& typed) { setState(typed); }
};

inline const state::HolderCell<TypedServer> typedServerProvider{QStringLiteral("typedServerProvider"),
                                                                state::Lifetime::KeptAlive};

}  // namespace orvane
