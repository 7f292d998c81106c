// Every step of the line walk, for the files that instantiate it.
#pragma once

#include "render/line_walk_class.h"
#include "render/line_walk_notes.h"
#include "render/line_walk_rows.h"
#include "render/line_walk_text.h"
