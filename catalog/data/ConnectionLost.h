#pragma once

#include "common/Errors.h"

// A database error after which the connection itself is gone (the server stopped, the network went down):
// no later query can succeed, so the program tells the user once and ends.
class EConnectionLost final : public ECatalogError {
public:
    using ECatalogError::ECatalogError;
};
