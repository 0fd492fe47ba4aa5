// TEMPORARY: stands in for the login dialogue's steps while they are being
// built on their own branch; deleted with its source once they are in.
#pragma once

#include "common/authentication.h"
#include "common/session_data.h"
