#pragma once

// Everything a feature needs to declare cells, write holders and consume state.
#include "cells.h"
#include "consumer.h"
#include "container.h"
#include "errors.h"
#include "holder.h"
#include "loadable.h"
#include "ref.h"
#include "typed_slots.h"
#include "clock_provider.h"
