// dv.h: everything of the engine in one include.
#pragma once
#include "dv/Action.h"
#include "dv/Base.h"
#include "dv/Dialog.h"
#include "dv/Director.h"
#include "dv/Draw.h"
#include "dv/Event.h"
#include "dv/Label.h"
#include "dv/Menu.h"
#include "dv/Node.h"
#include "dv/Runtime.h"
#include "dv/Services.h"
#include "dv/Sprite.h"
