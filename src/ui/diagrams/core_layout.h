#pragma once
// The layout store and the diagram routines for Qt code. The store's member
// `slots` meets Qt's `slots` keyword macro, so the core headers are read
// with the macro set aside.

#pragma push_macro("slots")
#undef slots
#include "core/diagrams/diagram_view.h"
#include "core/diagrams/history.h"
#include "core/diagrams/layout_file.h"
#include "core/engine/calculate.h"
#include "core/engine/cut_lines.h"
#include "core/engine/records.h"
#include "core/engine/store.h"
#pragma pop_macro("slots")
