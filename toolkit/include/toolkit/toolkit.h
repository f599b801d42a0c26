// The step toolkit: everything a step program needs, in one include.
#pragma once

#include "toolkit/batchline.h"
#include "toolkit/command.h"
#include "toolkit/console.h"
#include "toolkit/failure.h"
#include "toolkit/files.h"
#include "toolkit/keyboard.h"
#include "toolkit/linefiles.h"
#include "toolkit/program.h"
#include "toolkit/questions.h"
#include "toolkit/text.h"
