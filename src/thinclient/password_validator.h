// Checks a new password against the server's password rules before it is
// hashed; a broken rule is an adt::Exception whose text names it.
#pragma once

#include "adt/adt_string.h"

namespace gui {

class ServerProps;

class PasswordValidator {
public:
    explicit PasswordValidator(ServerProps& props) : _props(props) {}

    // login and password in UTF-8.
    void validate(const adt::LongString& login, bool isAdmin, bool isService, adt::LongString password);

private:
    ServerProps& _props;
};

} // namespace gui
