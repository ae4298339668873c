// Tavik::Utilities in one include: the save file's JSON writer and reader, and the easing curves.
#pragma once

#include "framework/easing.h"
#include "framework/json_reader.h"
#include "framework/json_writer.h"
