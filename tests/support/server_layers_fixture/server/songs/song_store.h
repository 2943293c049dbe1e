#pragma once

#include "storage/database.h"
#include "http/http_error.h"
